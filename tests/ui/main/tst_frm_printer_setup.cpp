// The printer set-up: it shows the printer as it stands, prints nothing, and OK gives its
// choice (printer or PDF file, orientation, copies) to the printer; Annuler changes nothing.
// Through the main window, the next "Imprimer graphique" starts from that choice and prints
// with it.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

#include "engine/core.h"
#include "tests/support/fake_clock.h"
#include "tests/ui/platform/modal_driver.h"
#include "ui/main/command_bindings.h"
#include "ui/main/frm_main.h"
#include "ui/main/frm_printer_setup.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {
namespace {

// Looks a control up by object name at any depth under the parent. A missing name, or a control of
// another type than W, ends the whole test program through qFatal, so callers use the result
// without a null check.
template <typename W>
W* Child(const QWidget& parent, const char* name) {
  W* child = parent.findChild<W*>(QString::fromLatin1(name));
  if (child == nullptr) qFatal("no control %s", name);
  return child;
}

// The mnemonic ampersands are taken out, so a button labelled "&OK" is compared as "OK".
QStringList ButtonTexts(const QWidget& dialog) {
  QStringList texts;
  for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text().remove('&');
  return texts;
}

// Width and height of the first page of a PDF, in points.
QSizeF FirstPageSize(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Matches only a box whose corner is at 0 0 and whose four numbers are set apart by single
  // spaces: "/MediaBox [0 0 595 842]" gives 595 by 842. Without a match, or when the file can't be
  // opened, the size returned is QSizeF(), which isValid() reports as false.
  static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
  // Latin-1 turns each byte into one character, so the binary streams of the PDF can't upset the
  // search.
  const auto match = box.match(QString::fromLatin1(file.readAll()));
  return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

}  // namespace

// Each private slot is run by Qt Test as a case of its own. The first two build the dialog
// directly on a local QPrinter and read that printer afterwards; the last reaches the dialog
// through the main window's actions, where it is modal and has to be answered by steps queued
// beforehand.
class TestFrmPrinterSetup : public QObject {
  Q_OBJECT

 private slots:
  void showsThePrinterAndOkGivesTheChoiceBack() {
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("avant.pdf")));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setCopyCount(3);

    TfmPrinterSetup dialog(printer);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configuration imprimante"));
    // filter() looks for the text anywhere in a label, so a longer one such as "Imprimer tout"
    // would fail this too.
    QCOMPARE(ButtonTexts(dialog).filter(QStringLiteral("Imprimer")), QStringList());
    QVERIFY(ButtonTexts(dialog).contains(QStringLiteral("OK")));
    QVERIFY(ButtonTexts(dialog).contains(QStringLiteral("Annuler")));
    QComboBox* printers = Child<QComboBox>(dialog, "cbPrinter");
    QCOMPARE(printers->currentText(), TfmPrinterSetup::FileEntryText());
    QCOMPARE(Child<QLineEdit>(dialog, "edOutputFile")->text(), folder.filePath(QStringLiteral("avant.pdf")));
    QVERIFY(Child<QRadioButton>(dialog, "rbPortrait")->isChecked());
    QCOMPARE(Child<QSpinBox>(dialog, "edCopies")->value(), 3);

    // No file name, no OK.
    Child<QLineEdit>(dialog, "edOutputFile")->clear();
    QVERIFY(!Child<QPushButton>(dialog, "btnOK")->isEnabled());
    Child<QLineEdit>(dialog, "edOutputFile")->setText(folder.filePath(QStringLiteral("apres.pdf")));
    Child<QRadioButton>(dialog, "rbLandscape")->setChecked(true);
    Child<QSpinBox>(dialog, "edCopies")->setValue(2);
    // A disabled button ignores clicks, so the Accepted result below also shows that typing a name
    // again brought OK back.
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(printer.outputFileName(), folder.filePath(QStringLiteral("apres.pdf")));
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(printer.copyCount(), 2);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("apres.pdf"))));  // nothing printed
  }

  void cancelLeavesThePrinterAsItWas() {
    QTemporaryDir folder;
    QPrinter printer;
    // A name ending in .pdf also switches the printer to PDF output, so no format has to be set
    // here.
    printer.setOutputFileName(folder.filePath(QStringLiteral("garde.pdf")));
    printer.setPageOrientation(QPageLayout::Landscape);
    // Both ways out run on the same printer with a new dialog each time, so a change let through
    // by the button would still show on the Escape turn.
    for (bool byEscape : {false, true}) {
      TfmPrinterSetup dialog(printer);
      dialog.show();
      Child<QLineEdit>(dialog, "edOutputFile")->setText(folder.filePath(QStringLiteral("autre.pdf")));
      Child<QRadioButton>(dialog, "rbPortrait")->setChecked(true);
      Child<QSpinBox>(dialog, "edCopies")->setValue(5);
      if (byEscape) QTest::keyClick(&dialog, Qt::Key_Escape);
      else QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      QCOMPARE(printer.outputFileName(), folder.filePath(QStringLiteral("garde.pdf")));
      QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
      // The copies were never set on this printer: 1 is the default of a new QPrinter, against the
      // 5 typed in the dialog.
      QCOMPARE(printer.copyCount(), 1);
    }
  }

  // "Configuration imprimante..." then "Imprimer graphique" in the main window: the print dialog
  // starts from the set-up's file and copies, and the page comes out in its orientation.
  void theNextPrintUsesTheSetUp() {
    QTemporaryDir folder;
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    // Declared after core and platform, which it is given, so it is destroyed before them.
    TfmMain main(core, platform);
    platform.SetDialogParent(&main);
    platform.SetWindowSink(&main);
    BindCommands(main, core, platform);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    const QString file = folder.filePath(QStringLiteral("graphique.pdf"));
    test_support::ModalDriver driver;
    // The step has to be queued before the action is triggered: the dialog is modal, and trigger()
    // comes back only once something has closed it.
    driver.ThenOn<TfmPrinterSetup>([&](TfmPrinterSetup* dialog) {
      auto* printers = Child<QComboBox>(*dialog, "cbPrinter");
      // Relies on the file entry being the last of the list, after whatever printers the machine
      // has.
      printers->setCurrentIndex(printers->count() - 1);
      Child<QLineEdit>(*dialog, "edOutputFile")->setText(file);
      Child<QRadioButton>(*dialog, "rbPortrait")->setChecked(true);
      Child<QSpinBox>(*dialog, "edCopies")->setValue(2);
      Child<QPushButton>(*dialog, "btnOK")->click();
    });
    main.Action(CommandId::PrinterSetup)->trigger();
    QVERIFY(driver.Done() && !driver.GaveUp());
    QVERIFY(!QFile::exists(file));

    QString shownFile;
    int shownCopies = 0;
    driver.ThenOn<QPrintDialog>([&](QPrintDialog* dialog) {
      // These are object names inside Qt's own print dialog. If one isn't found, its variable
      // keeps its starting value (empty text or 0) and the comparisons after the printing fail.
      if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) shownFile = name->text();
      if (auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"))) shownCopies = copies->value();
      dialog->accept();
    });
    // Any other window (a question of the print dialog about another file) is a fault: it is
    // closed, so that the test fails instead of waiting for an answer.
    bool unexpected = false;
    // The condition accepts every window, so this step must come after the one for the print
    // dialog, or it would take that dialog itself.
    driver.Then([](QWidget*) { return true; }, [&](QWidget* window) {
      unexpected = true;
      if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    });
    main.Action(CommandId::ChartPrint)->trigger();
    QVERIFY(!unexpected);
    // Two steps were queued. The one left is the catch-all, so the print dialog was answered and
    // nothing else came up.
    QCOMPARE(driver.Remaining(), 1);
    QCOMPARE(shownFile, file);
    QCOMPARE(shownCopies, 2);
    // isValid() fails for a missing file or one without a readable page box; a portrait page is
    // then narrower than high, for instance 595 by 842.
    const QSizeF page = FirstPageSize(file);
    QVERIFY2(page.isValid() && page.width() < page.height(), "a portrait page");
  }
};

}  // namespace velnoris

// Supplies main() with a QApplication, which widgets need. The .moc include below is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(velnoris::TestFrmPrinterSetup)
#include "tst_frm_printer_setup.moc"
