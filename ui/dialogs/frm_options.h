#pragma once
// The options dialog: the hardware plug-in and its ports, the capture interval, the sizes of
// the automatic record windows and a few switches. It edits the live settings and the active
// plug-in record: choosing an interface probes it (the plug-in in use is released), OK stores
// every choice and activates the chosen plug-in, and leaving the dialog any other way (Annuler,
// Escape, the close box) brings back the plug-in that was active when it opened.
// Every control is named as the rest of the program refers to it (QObject::objectName).
#include <QDialog>

#include <array>

#include "engine/options_commands.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace velnoris {

struct Core;
class LogOptionsPage;
class PublishOptionsPage;

class TfmOptions : public QDialog {
  Q_OBJECT

 public:
  explicit TfmOptions(Core& core, QWidget* parent = nullptr);

  void accept() override;  // OK and Enter
  void reject() override;  // Annuler, Escape and the close box

 private:
  QWidget* BuildInterfaceTab();
  QWidget* BuildCaptureTab();
  QWidget* BuildRecordTab();
  QWidget* BuildMiscTab();
  void SetTabOrder();

  void FormCreate();
  void FillInterfaceList();
  void LoadControls();
  void StoreControls();
  void cbHWInterfacesChange();
  void btnTestClick();
  void edCaptureIntervalChange();

  Core& core_;
  PluginBeforeOptions saved_;
  TAppSettings edited_;  // the settings as the controls show them; OK stores them
  bool filling_ = false;

  QTabWidget* pcOptions_ = nullptr;
  QComboBox* cbHWInterfaces_ = nullptr;
  QLabel* lblHWInterfaceDesc_ = nullptr;
  QLabel* lblHWInterfaceAnalogInputCapacity_ = nullptr;
  QLabel* lblHWInterfaceDigitalInputCapacity_ = nullptr;
  QPushButton* btnTest_ = nullptr;
  std::array<QRadioButton*, 7> rbPorts_{};  // in the order of the port table
  std::array<QButtonGroup*, 3> portRows_{};  // LPT, COM, Joystick
  QSpinBox* edCaptureInterval_ = nullptr;
  QCheckBox* cbChartClearAtStartOfCapture_ = nullptr;
  QCheckBox* cbHWInterfaceResetOnRestart_ = nullptr;
  QCheckBox* cbAlarmCounterResetOnStartCapture_ = nullptr;
  QCheckBox* cbChartInsertMarkerOnStartCapture_ = nullptr;
  QSpinBox* edChartMaxPoints_ = nullptr;
  QSpinBox* edChartMaxPointsBeforeFirstAlarm_ = nullptr;
  QSpinBox* edChartMaxPointsAfterLastAlarm_ = nullptr;
  QLabel* lblChartMaxPoints_ = nullptr;
  QLabel* lblChartMaxPointsBeforeFirstAlarm_ = nullptr;
  QLabel* lblChartMaxPointsAfterLastAlarm_ = nullptr;
  QLabel* lblCaptureInterval_ = nullptr;
  QCheckBox* cbShowMsgNTDriver_ = nullptr;
  QCheckBox* cbShowMsgPluginTestResult_ = nullptr;
  LogOptionsPage* logPage_ = nullptr;  // the "Journal" tab
  PublishOptionsPage* publishPage_ = nullptr;  // the "Publication" tab
  QPushButton* btnOK_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

}  // namespace velnoris
