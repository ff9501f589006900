#pragma once
// The input configuration dialog: the 128 inputs picked on an 8 x 16 switch matrix (A1-A4,
// D1-D4), each edited in place in the channel table as the user types: caption, enabling,
// limits or nominal state, recording triggers, trace colour. Restore and Cancel bring back the
// table as it was when the dialog opened (the caller takes that snapshot with BackupInputs).
// Every control is named as the rest of the program refers to it (QObject::objectName).
#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace velnoris {

struct Core;
struct InputEdit;
class TColorComboBox;
class TkvCommutator;

class TfmInputConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfmInputConfig(Core& core, QWidget* parent = nullptr);

  // The selection shown again from the channel table (after the placement was restored).
  void kvCommutator1Change();
  // Selects the input of `channel` (0-127) on the matrix and shows it, as a press on its
  // switch does; choosing an input marks nothing modified.
  void SelectChannel(int channel);

  int SelectedLine() const { return selectedLine_; }
  int SelectedColumn() const { return selectedColumn_; }
  int SelectedChannel() const { return selectedChannel_; }
  TkvCommutator* Matrix() const { return kvCommutator1_; }

  // Escape and Annuler: the table as it was at the opening, then the dialog closes.
  void reject() override;

 protected:
  // The close box keeps the edits, as OK and Quitter do.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void BuildLeftPanel(QWidget* client);
  void BuildRightSide(QWidget* client);
  QWidget* BuildValuesPanel(QWidget* parent);
  QWidget* BuildStatusPanel(QWidget* parent);
  void BuildButtons(QWidget* client);
  void ConnectEdits();
  void SetTabOrder();

  void FormCreate();
  void HighlightLabels();
  void ShowInput(int channel);
  void ShowAvailability(int channel);
  void StoreInput(int channel, QObject* sender);
  void edGroupCaptionChange(QObject* sender);
  InputEdit ControlsToEdit() const;
  // The number edits: a text that is not a number is reported when its field is left and on
  // OK or Appliquer, not while it is typed. False after the report (the field then has focus).
  QLineEdit* NumberEdit(int field) const;
  bool CheckNumber(QLineEdit* edit);
  bool CheckNumbers();
  void NumberEditLeft(QLineEdit* edit, Qt::FocusReason reason);
  void btnOKClick();
  void UpdateAccessibleTexts();

  void mnuCopyClick();
  void mnuPasteClick();
  void btnApplyClick();
  void btnRestoreClick();
  void btnCancelClick();
  void btnReadClick(QObject* sender);

  Core& core_;
  int selectedLine_ = 0;
  int selectedColumn_ = 0;
  int selectedChannel_ = 0;
  bool displaying_ = false;

  TkvCommutator* kvCommutator1_ = nullptr;
  QLabel* lblRowIndex_ = nullptr;
  QLineEdit* edGroupCaption_ = nullptr;
  QCheckBox* cbInputEnabled_ = nullptr;
  QLineEdit* edInputCaption_ = nullptr;
  QLabel* lblInputActive1_ = nullptr;
  QLabel* lblInputActive2_ = nullptr;
  QFrame* pnlInput_ = nullptr;
  QWidget* pnlValues_ = nullptr;
  QWidget* pnlStatus_ = nullptr;
  QLineEdit* edMinLimit_ = nullptr;
  QLineEdit* edMaxLimit_ = nullptr;
  QLineEdit* edActualValue_ = nullptr;
  QPushButton* btnReadActualValue_ = nullptr;
  QLineEdit* edCANFullScaleValue_ = nullptr;
  QRadioButton* rbNominalStateOFF_ = nullptr;
  QRadioButton* rbNominalStateON_ = nullptr;
  QLineEdit* edAlarmeState_ = nullptr;
  QLineEdit* edActualStatus_ = nullptr;
  QPushButton* btnReadActualState_ = nullptr;
  QCheckBox* cbStartAlarmEnabled_ = nullptr;
  QCheckBox* cbEndAlarmEnabled_ = nullptr;
  QLabel* lblcbStartAlarmEnabled_ = nullptr;
  QLabel* lblcbEndAlarmEnabled_ = nullptr;
  TColorComboBox* edColor_ = nullptr;
  QPushButton* btnRestore_ = nullptr;
  QPushButton* btnApply_ = nullptr;
  QPushButton* btnOK_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

}  // namespace velnoris
