#pragma once
// "Configuration imprimante": the printer set-up. It chooses the printer (or a PDF file), the
// page orientation and the number of copies, and prints nothing; OK gives the choice to the
// printer of the run, so that the next "Imprimer graphique" starts from it. Annuler, Escape and
// the close box leave the printer as it was. Controls are named (QObject::objectName).
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace velnoris {

class TfmPrinterSetup : public QDialog {
  Q_OBJECT

 public:
  // The dialog shows the printer's settings; `printer` must outlive it.
  explicit TfmPrinterSetup(QPrinter& printer, QWidget* parent = nullptr);

  // The last entry of the printer list: output to a PDF file.
  static QString FileEntryText();

  void accept() override;  // OK: the choice goes to the printer

 private:
  void LoadFromPrinter();
  bool FileChosen() const;
  void UpdateFileControls();
  void BrowseForFile();

  QPrinter& printer_;
  QComboBox* cbPrinter_ = nullptr;
  QLineEdit* edOutputFile_ = nullptr;
  QPushButton* btnBrowse_ = nullptr;
  QRadioButton* rbPortrait_ = nullptr;
  QRadioButton* rbLandscape_ = nullptr;
  QSpinBox* edCopies_ = nullptr;
  QPushButton* btnOK_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

// The set-up dialog, modal over `parent`, on `printer`.
void RunPrinterSetup(QPrinter& printer, QWidget* parent);

}  // namespace velnoris
