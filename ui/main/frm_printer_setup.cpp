/*
 * Edits the settings of a printer object held by reference. The constructor builds the controls,
 * connects them and then fills them from the printer; from there on the widgets hold the choice,
 * and the printer is written only in accept(). A change of the list entry or of the file name runs
 * UpdateFileControls, which also decides whether OK can be pressed.
 */
#include "ui/main/frm_printer_setup.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/base/form_controls.h"
#include "ui/base/form_font.h"

namespace velnoris {
namespace {

constexpr int kMaxCopies = 999;

// A file name typed without a folder lands in the user's home folder, as the print dialog
// does it.
QString AbsoluteFile(const QString& typed) {
  const QString path = typed.trimmed();
  // A relative folder is kept under home: "essai/a.pdf" becomes home + "/essai/a.pdf", while an
  // absolute path passes unchanged. Blank text would give the home folder itself, but accept()
  // stops before that.
  return QDir::isRelativePath(path) ? QDir::home().absoluteFilePath(path) : path;
}

}  // namespace

QString TfmPrinterSetup::FileEntryText() { return QStringLiteral("Fichier PDF"); }

TfmPrinterSetup::TfmPrinterSetup(QPrinter& printer, QWidget* parent)
    : QDialog(parent), printer_(printer) {
  setObjectName(QStringLiteral("fmPrinterSetup"));
  setWindowTitle(QStringLiteral("Configuration imprimante"));
  setFont(ArialFont(8));

  auto* layout = new QVBoxLayout(this);
  auto* printerBox = new QGroupBox(QStringLiteral("Imprimante"), this);
  auto* form = new QFormLayout(printerBox);
  cbPrinter_ = Named(new QComboBox(printerBox), "cbPrinter");
  cbPrinter_->addItems(QPrinterInfo::availablePrinterNames());
  // Must stay the last entry added: FileChosen() and LoadFromPrinter() find it at count() - 1, so
  // that a printer of the same name is not taken for it.
  cbPrinter_->addItem(FileEntryText());
  form->addRow(QStringLiteral("&Nom :"), cbPrinter_);
  auto* fileRow = new QHBoxLayout;
  edOutputFile_ = Named(new QLineEdit(printerBox), "edOutputFile");
  edOutputFile_->setMinimumWidth(260);  // a whole path in view
  btnBrowse_ = Named(new QPushButton(QStringLiteral("&Parcourir..."), printerBox), "btnBrowse");
  btnBrowse_->setAccessibleDescription(QStringLiteral("Choisir le fichier PDF"));
  fileRow->addWidget(edOutputFile_, 1);
  fileRow->addWidget(btnBrowse_);
  form->addRow(QStringLiteral("&Fichier :"), fileRow);
  // addRow sets a buddy only when the field is a widget; this one is a layout, so Alt+F needs the
  // buddy set here to reach the line edit.
  if (auto* fileLabel = qobject_cast<QLabel*>(form->labelForField(fileRow))) fileLabel->setBuddy(edOutputFile_);
  layout->addWidget(printerBox);

  auto* orientationBox = new QGroupBox(QStringLiteral("Orientation"), this);
  auto* orientationRow = new QHBoxLayout(orientationBox);
  rbPortrait_ = Named(new QRadioButton(QStringLiteral("P&ortrait"), orientationBox), "rbPortrait");
  rbLandscape_ = Named(new QRadioButton(QStringLiteral("P&aysage"), orientationBox), "rbLandscape");
  orientationRow->addWidget(rbPortrait_);
  orientationRow->addWidget(rbLandscape_);
  orientationRow->addStretch(1);
  layout->addWidget(orientationBox);

  auto* copiesForm = new QFormLayout;
  edCopies_ = Named(new QSpinBox(this), "edCopies");
  edCopies_->setRange(1, kMaxCopies);
  copiesForm->addRow(QStringLiteral("Nombre de &copies :"), edCopies_);
  layout->addLayout(copiesForm);

  auto* buttons = new QDialogButtonBox(this);
  btnOK_ = Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "btnOK");
  btnCancel_ = Named(buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole), "btnCancel");
  btnOK_->setDefault(true);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &TfmPrinterSetup::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfmPrinterSetup::reject);
  connect(cbPrinter_, &QComboBox::currentIndexChanged, this, &TfmPrinterSetup::UpdateFileControls);
  connect(edOutputFile_, &QLineEdit::textChanged, this, &TfmPrinterSetup::UpdateFileControls);
  connect(btnBrowse_, &QPushButton::clicked, this, &TfmPrinterSetup::BrowseForFile);
  // Comes last because filling the controls fires the signals connected above, and
  // UpdateFileControls uses btnOK_.
  LoadFromPrinter();
}

// The printer of the run as the last set-up or print left it; a printer that has gone since
// gives way to the file entry.
void TfmPrinterSetup::LoadFromPrinter() {
  const bool toFile = printer_.outputFormat() == QPrinter::PdfFormat || printer_.printerName().isEmpty();
  const int named = cbPrinter_->findText(printer_.printerName());
  // With two printers the file entry is index 2; it is chosen for PDF output, for an unnamed
  // printer and when findText returns -1.
  cbPrinter_->setCurrentIndex(!toFile && named >= 0 ? named : cbPrinter_->count() - 1);
  QString file = printer_.outputFileName();
  // A name is proposed even when a real printer is current, so that switching to the file entry
  // finds OK enabled.
  if (file.isEmpty()) file = QDir::home().absoluteFilePath(QStringLiteral("graphique.pdf"));
  edOutputFile_->setText(file);
  const bool landscape = printer_.pageLayout().orientation() == QPageLayout::Landscape;
  (landscape ? rbLandscape_ : rbPortrait_)->setChecked(true);
  edCopies_->setValue(std::clamp(printer_.copyCount(), 1, kMaxCopies));
  // Settles the controls even where a value set above was already in place and sent no change
  // signal.
  UpdateFileControls();
}

bool TfmPrinterSetup::FileChosen() const { return cbPrinter_->currentIndex() == cbPrinter_->count() - 1; }

// The file belongs to the file entry; OK waits for a name.
void TfmPrinterSetup::UpdateFileControls() {
  edOutputFile_->setEnabled(FileChosen());
  btnBrowse_->setEnabled(FileChosen());
  // A name of blanks counts as none; with a real printer the name is not looked at.
  btnOK_->setEnabled(!FileChosen() || !edOutputFile_->text().trimmed().isEmpty());
}

void TfmPrinterSetup::BrowseForFile() {
  QFileDialog dialog(this, QStringLiteral("Imprimer dans le fichier"), edOutputFile_->text(),
                     QStringLiteral("PDF (*.pdf)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name chosen as "essai" comes back as "essai.pdf".
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    edOutputFile_->setText(dialog.selectedFiles().first());
}

void TfmPrinterSetup::accept() {
  // accept() is a slot that can be called without the button; this keeps a blank file name from
  // the printer.
  if (!btnOK_->isEnabled()) return;
  if (FileChosen()) {
    // Set explicitly, since Qt picks PDF by itself only for names ending in ".pdf".
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(AbsoluteFile(edOutputFile_->text()));
  } else {
    // An empty name ends output to a file, which an earlier PDF choice would otherwise leave in
    // force.
    printer_.setOutputFileName(QString());
    printer_.setOutputFormat(QPrinter::NativeFormat);
    printer_.setPrinterName(cbPrinter_->currentText());
  }
  printer_.setPageOrientation(rbLandscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer_.setCopyCount(edCopies_->value());
  QDialog::accept();
}

void RunPrinterSetup(QPrinter& printer, QWidget* parent) {
  TfmPrinterSetup dialog(printer, parent);
  // The result is not needed: accept() has already written the choice, and a cancel has written
  // nothing.
  dialog.exec();
}

}  // namespace velnoris
