/*
 * Builds and runs the options dialog, six tabs laid out in fixed pixels, working on a copy of the
 * settings. The constructor creates the widgets, then FormCreate remembers the active plugin,
 * copies core_.settings into edited_ and fills the controls from that copy. Choosing an interface
 * probes it at once and shows what it offers, so the active plugin can change while the dialog is
 * still open. OK gathers the controls back into edited_ and hands it to StoreOptions if the
 * publishing settings pass their check; Cancel puts the remembered plugin back and drops the copy.
 */
#include "ui/dialogs/frm_options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "common/paths.h"
#include "engine/command_dispatch.h"
#include "engine/core.h"
#include "engine/plugin_activation.h"
#include "host/plugin_registry.h"
#include "engine/log_options.h"
#include "ui/base/core_text.h"
#include "ui/base/form_controls.h"
#include "ui/base/form_font.h"
#include "ui/base/screen_centre.h"
#include "ui/dialogs/log_options_page.h"
#include "ui/dialogs/publish_options_page.h"
#include "engine/publishing.h"
#include "ui/dialogs/record_window_diagram.h"

namespace velnoris {
namespace {

// The tab widget and the two buttons are placed against this size: tabs 8 + 417 and Cancel 350 +
// 75 both end at 425, leaving a margin of 8 on the right. Changing the size means moving them too.
constexpr int kClientWidth = 433;
constexpr int kClientHeight = 305;

// Blue sets the values that follow the chosen interface apart from their captions.
QLabel* BlueLabel(QWidget* parent, const QString& text, const QRect& geometry, const char* name) {
  QLabel* label = MakeLabel(parent, text, geometry, name);
  SetTextColor(*label, QColor(0, 0, 255));
  return label;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& title, const QRect& geometry) {
  auto* group = new QGroupBox(title, parent);
  group->setGeometry(geometry);
  return group;
}

// `top` is relative to the parent group box, so callers stack boxes in steps of 20.
QCheckBox* MakeCheck(QWidget* parent, const QString& text, const char* name, int top) {
  auto* box = Named(new QCheckBox(text, parent), name);
  box->setGeometry(12, top, 369, 17);
  return box;
}

// The range is set here, before the caller gives a value: a new QSpinBox stops at 99, so an
// initial 100 would otherwise be cut down. `buddy` may be null; when given, the caption is tied to
// the field for keyboard and accessibility use.
QSpinBox* MakeSpin(QWidget* parent, const char* name, const QRect& geometry, int minimum,
                   int maximum, int step, QLabel* buddy) {
  auto* spin = Named(new QSpinBox(parent), name);
  spin->setGeometry(geometry);
  spin->setRange(minimum, maximum);
  spin->setSingleStep(step);
  if (buddy != nullptr) buddy->setBuddy(spin);
  return spin;
}

// The row of the port table a radio button stands for: 0-1 parallel, 2-5 serial, 6 game port.
int RowKindIndex(PortKind kind) {
  // Returns the visual row, which is also the index into portRows_: 0 for parallel, 1 for serial,
  // 2 for the game port. BuildInterfaceTab and StoreControls must agree on these numbers.
  switch (kind) {
    case PortKind::Parallel: return 0;
    case PortKind::Serial: return 1;
    case PortKind::Joystick: return 2;
  }
  return 0;
}

}  // namespace

TfmOptions::TfmOptions(Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("fmOptions"));
  setWindowTitle(QStringLiteral("Options / Pr\u00e9" "f\u00e9rences utilisateur"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFont(ArialFont(8));
  setFixedSize(kClientWidth, kClientHeight);

  // The tabs are built in this order for a reason: BuildRecordTab connects edCaptureInterval_,
  // which BuildCaptureTab creates. The pages are made without a parent; addTab gives them to the
  // tab widget, which then owns them.
  pcOptions_ = Named(new QTabWidget(this), "pcOptions");
  pcOptions_->setGeometry(8, 8, 417, 249);
  pcOptions_->addTab(BuildInterfaceTab(), QStringLiteral("Interface mat\u00e9rielle"));
  pcOptions_->addTab(BuildCaptureTab(), QStringLiteral("Acquisition"));
  pcOptions_->addTab(BuildRecordTab(), QStringLiteral("Enregistrement"));
  pcOptions_->addTab(BuildMiscTab(), QStringLiteral("Divers"));
  logPage_ = new LogOptionsPage(DefaultLogFolderText(core_.paths));
  pcOptions_->addTab(logPage_, QStringLiteral("Journal"));
  publishPage_ = new PublishOptionsPage(DefaultTopicPrefixHere(), DefaultClientIdHere());
  pcOptions_->addTab(publishPage_, QStringLiteral("Publication"));

  btnOK_ = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
  btnOK_->setGeometry(269, 268, 75, 25);
  btnOK_->setDefault(true);  // Enter
  btnCancel_ = Named(new QPushButton(QStringLiteral("Annuler"), this), "btnCancel");
  btnCancel_->setGeometry(350, 268, 75, 25);
  // Without auto-default, this button does not take over Enter when it has the focus, so Enter
  // stays with OK. The Test button is set the same way.
  btnCancel_->setAutoDefault(false);
  connect(btnOK_, &QPushButton::clicked, this, &TfmOptions::accept);
  connect(btnCancel_, &QPushButton::clicked, this, &TfmOptions::reject);

  // These calls come last because they use the finished widgets: SetTabOrder links them and
  // FormCreate writes the settings into them.
  SetTabOrder();
  CentreOnScreen(*this);
  FormCreate();
}

QWidget* TfmOptions::BuildInterfaceTab() {
  auto* page = Named(new QWidget, "tsHWInterface");
  QGroupBox* use = MakeGroup(page, QStringLiteral("Interface mat\u00e9rielle \u00e0 utiliser"),
                             QRect(8, 6, 393, 130));
  cbHWInterfaces_ = Named(new QComboBox(use), "cbHWInterfaces");
  cbHWInterfaces_->setGeometry(12, 20, 369, 22);
  cbHWInterfaces_->setEditable(false);
  cbHWInterfaces_->setAccessibleName(QStringLiteral("Interface mat\u00e9rielle \u00e0 utiliser"));
  // The guard lets the code fill or preselect the list without probing a plugin for each
  // intermediate index; a change made by the user does probe.
  connect(cbHWInterfaces_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) cbHWInterfacesChange();
  });
  MakeLabel(use, QStringLiteral("Description :"), QRect(12, 50, 150, 14));
  lblHWInterfaceDesc_ = BlueLabel(use, QStringLiteral("inconnue"), QRect(164, 50, 217, 28),
                                  "lblHWInterfaceDesc");
  lblHWInterfaceDesc_->setWordWrap(true);
  lblHWInterfaceDesc_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  MakeLabel(use, QStringLiteral("Nombre d'entr\u00e9" "e analogiques :"), QRect(12, 82, 150, 14));
  lblHWInterfaceAnalogInputCapacity_ =
      BlueLabel(use, QStringLiteral("0"), QRect(164, 82, 40, 14), "lblHWInterfaceAnalogInputCapacity");
  MakeLabel(use, QStringLiteral("Nombre d'entr\u00e9" "e num\u00e9riques :"), QRect(12, 102, 150, 14));
  lblHWInterfaceDigitalInputCapacity_ = BlueLabel(use, QStringLiteral("0"), QRect(164, 102, 40, 14),
                                                  "lblHWInterfaceDigitalInputCapacity");
  // A screen reader reads each value by its text; what it is goes in its description.
  lblHWInterfaceDesc_->setAccessibleDescription(QStringLiteral("Description"));
  lblHWInterfaceAnalogInputCapacity_->setAccessibleDescription(
      QStringLiteral("Nombre d'entr\u00e9" "e analogiques"));
  lblHWInterfaceDigitalInputCapacity_->setAccessibleDescription(
      QStringLiteral("Nombre d'entr\u00e9" "e num\u00e9riques"));
  btnTest_ = Named(new QPushButton(QStringLiteral("&Test"), use), "btnTest");
  btnTest_->setGeometry(306, 96, 75, 25);
  btnTest_->setAutoDefault(false);
  connect(btnTest_, &QPushButton::clicked, this, &TfmOptions::btnTestClick);

  QGroupBox* ports = MakeGroup(page, QStringLiteral("Port(s) \u00e0 utiliser"), QRect(8, 140, 393, 76));
  static const char* const kNames[] = {"rbLPT1", "rbLPT2", "rbCOM1", "rbCOM2",
                                       "rbCOM3", "rbCOM4", "rbJOY1"};
  // One exclusive group per row, so that a parallel, a serial and a game port can be ticked
  // together while each row holds a single choice.
  for (auto& row : portRows_) {
    row = new QButtonGroup(this);
    row->setExclusive(true);
  }
  // Counts the buttons already placed in each row, which gives the column. For rbCOM2 (i = 3, kind
  // 1) one serial button is already there, so it goes to x = 12 + 80 * 1 = 92 and y = 18 + 18 * 1
  // = 36.
  std::array<int, 3> placed{};
  for (std::size_t i = 0; i < PortAddresses.size(); ++i) {
    const int kind = RowKindIndex(PortAddresses[i].kind);
    auto* button = Named(new QRadioButton(QString::fromLatin1(PortAddresses[i].name), ports), kNames[i]);
    button->setAutoExclusive(false);  // each row is its own choice
    button->setGeometry(12 + 80 * placed[static_cast<std::size_t>(kind)]++, 18 + 18 * kind, 76, 17);
    // The button id is its index in PortAddresses; StoreControls uses checkedId to get from the
    // ticked button back to the address.
    portRows_[static_cast<std::size_t>(kind)]->addButton(button, static_cast<int>(i));
    rbPorts_[i] = button;
  }
  rbPorts_[0]->setChecked(true);  // LPT1, COM1 and the game port until the settings say more
  rbPorts_[2]->setChecked(true);
  rbPorts_[6]->setChecked(true);
  return page;
}

QWidget* TfmOptions::BuildCaptureTab() {
  auto* page = Named(new QWidget, "tsCapture");
  QGroupBox* interval = MakeGroup(page, QStringLiteral("Intervalle d'acquisition"), QRect(8, 6, 393, 56));
  QLabel* caption = MakeLabel(interval, QStringLiteral("Intervalle de temps entre chaque acquisition :"),
                              QRect(12, 26, 236, 14));
  // The limits of 1 to 10000 also apply to a loaded setting, and the arrows move by 10 while
  // typing can give any whole number in between.
  edCaptureInterval_ = MakeSpin(interval, "edCaptureInterval", QRect(252, 22, 81, 22), 1, 10000, 10, caption);
  edCaptureInterval_->setValue(100);
  MakeLabel(interval, QStringLiteral("ms"), QRect(338, 26, 30, 14));

  QGroupBox* start = MakeGroup(page, QStringLiteral("A chaque nouveau d\u00e9marrage de l'acquisition"),
                               QRect(8, 68, 393, 104));
  cbChartClearAtStartOfCapture_ =
      MakeCheck(start, QStringLiteral("Effacer les donn\u00e9" "es en cours"), "cbChartClearAtStartOfCapture", 20);
  cbHWInterfaceResetOnRestart_ =
      MakeCheck(start, QStringLiteral("Effectuer un reset de l'interface de demultiplexage"),
                "cbHWInterfaceResetOnRestart", 40);
  cbAlarmCounterResetOnStartCapture_ = MakeCheck(
      start, QStringLiteral("Effacer le compteur d'alarme"), "cbAlarmCounterResetOnStartCapture", 60);
  cbChartInsertMarkerOnStartCapture_ =
      MakeCheck(start, QStringLiteral("Marquer visuellement le d\u00e9but de l'acquisition"),
                "cbChartInsertMarkerOnStartCapture", 80);
  return page;
}

QWidget* TfmOptions::BuildRecordTab() {
  auto* page = Named(new QWidget, "tsRecord");
  auto* diagram = new TRecordWindowDiagram(page);
  diagram->move(8, 8);
  // Each row carries the addresses of the member pointers it has to fill, so one loop creates the
  // three fields and stores them in the class.
  struct Row {
    const char16_t* caption;
    const char* spin;
    const char* label;
    int value;
    QSpinBox** spinOut;
    QLabel** labelOut;
  };
  const Row rows[] = {
      {u"a = Nombre de points maximum par fichier", "edChartMaxPoints", "lblChartMaxPoints", 100,
       &edChartMaxPoints_, &lblChartMaxPoints_},
      {u"b = Nombre de points avant la premi\u00e8re alarme", "edChartMaxPointsBeforeFirstAlarm",
       "lblChartMaxPointsBeforeFirstAlarm", 10, &edChartMaxPointsBeforeFirstAlarm_,
       &lblChartMaxPointsBeforeFirstAlarm_},
      {u"c = Nombre de points apr\u00e8s la derni\u00e8re alarme", "edChartMaxPointsAfterLastAlarm",
       "lblChartMaxPointsAfterLastAlarm", 10, &edChartMaxPointsAfterLastAlarm_,
       &lblChartMaxPointsAfterLastAlarm_},
  };
  // Rows are 30 apart: the fields sit at 76, 106 and 136, and the interval line after the loop
  // uses the remaining 166, with its labels 4 lower to line up with the text of a field.
  int top = 76;
  for (const Row& row : rows) {
    QLabel* caption = MakeLabel(page, QString::fromUtf16(row.caption), QRect(8, top + 4, 240, 14));
    *row.spinOut = MakeSpin(page, row.spin, QRect(252, top, 65, 22), 0, 1000, 1, caption);
    (*row.spinOut)->setValue(row.value);
    *row.labelOut = MakeLabel(page, QString(), QRect(324, top + 4, 80, 14), row.label);
    (*row.labelOut)->setAccessibleDescription(caption->text());
    top += 30;
  }
  MakeLabel(page, QStringLiteral("Intervalle entre chaque acquisition :"), QRect(8, top + 4, 240, 14));
  lblCaptureInterval_ = MakeLabel(page, QString(), QRect(324, top + 4, 80, 14), "lblCaptureInterval");
  lblCaptureInterval_->setAccessibleDescription(QStringLiteral("Intervalle entre chaque acquisition"));
  // Connected only now, when the duration labels exist: the handler writes to all four of them,
  // whichever field changed. The initial values set above therefore do not trigger it.
  for (QSpinBox* spin : {edCaptureInterval_, edChartMaxPoints_, edChartMaxPointsBeforeFirstAlarm_,
                         edChartMaxPointsAfterLastAlarm_})
    connect(spin, &QSpinBox::valueChanged, this, &TfmOptions::edCaptureIntervalChange);
  return page;
}

QWidget* TfmOptions::BuildMiscTab() {
  auto* page = Named(new QWidget, "tsMisc");
  QGroupBox* messages = MakeGroup(page, QStringLiteral("Affichage des messages utilisateur"),
                                  QRect(8, 6, 393, 64));
  cbShowMsgNTDriver_ = MakeCheck(
      messages, QStringLiteral("Afficher messages li\u00e9s au chargement du pilote si Windows NT"),
      "cbShowMsgNTDriver", 20);
  cbShowMsgPluginTestResult_ = MakeCheck(
      messages,
      QStringLiteral("Afficher r\u00e9sultat du test interne des plugins \u00e0 la suite du test"),
      "cbShowMsgPluginTestResult", 40);
  return page;
}

void TfmOptions::SetTabOrder() {
  // Qt links tab stops in pairs, so the list is written in reading order and each widget is
  // chained to the one before it. A new control on these tabs has to be inserted here at its
  // place.
  QList<QWidget*> order{pcOptions_, cbHWInterfaces_, btnTest_};
  for (QRadioButton* button : rbPorts_) order << button;
  order << edCaptureInterval_ << cbChartClearAtStartOfCapture_ << cbHWInterfaceResetOnRestart_
        << cbAlarmCounterResetOnStartCapture_ << cbChartInsertMarkerOnStartCapture_
        << edChartMaxPoints_ << edChartMaxPointsBeforeFirstAlarm_ << edChartMaxPointsAfterLastAlarm_
        << cbShowMsgNTDriver_ << cbShowMsgPluginTestResult_ << btnOK_ << btnCancel_;
  for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TfmOptions::FormCreate() {
  // Must come before the first probe below, which can replace the active plugin; this is the state
  // that reject goes back to.
  saved_ = RememberPlugin(core_.host.ActivePlugin);
  edited_ = core_.settings;
  pcOptions_->setCurrentIndex(0);
  FillInterfaceList();
  LoadControls();
  // Called by hand because filling_ kept the list silent during the two steps before; without it
  // the description, capacities and port buttons would keep their initial state.
  cbHWInterfacesChange();
  cbHWInterfaces_->setFocus();
}

void TfmOptions::FillInterfaceList() {
  // Adding the first entry to an empty combo box already selects it and emits the change signal,
  // hence the flag around the whole refill. Entries are added in PluginList order because the
  // combo index is passed on as the plugin row.
  filling_ = true;
  cbHWInterfaces_->clear();
  const int rows = static_cast<int>(core_.host.PluginList.size());
  for (int row = 0; row < rows; ++row)
    cbHWInterfaces_->addItem(FromCore(InterfaceEntryText(core_.host, row)));
  if (rows > 0) cbHWInterfaces_->setCurrentIndex(0);
  filling_ = false;
}

void TfmOptions::LoadControls() {
  // With an active plugin, its entry replaces the first row chosen by FillInterfaceList. The
  // lookup uses the file name in upper case, without its folder; with no active plugin the first
  // row stays selected.
  const std::string& fileName = core_.host.ActivePlugin.PluginFileName;
  if (!fileName.empty()) {
    filling_ = true;
    cbHWInterfaces_->setCurrentIndex(FindPluginEntry(core_.host, AsciiUpper(ExtractFileName(fileName))));
    filling_ = false;
  }
  const TAppSettings& s = edited_;
  // Ports are matched by address. Ticking a button unticks the others of its row; a setting equal
  // to none of the addresses leaves the default tick from BuildInterfaceTab, and OK then stores
  // that port.
  for (std::size_t i = 0; i < PortAddresses.size(); ++i) {
    uint16_t setting = s.PortJOYToUse;
    if (PortAddresses[i].kind == PortKind::Parallel) setting = s.PortLPTToUse;
    if (PortAddresses[i].kind == PortKind::Serial) setting = s.PortCOMToUse;
    if (setting == PortAddresses[i].address) rbPorts_[i]->setChecked(true);
  }
  cbChartClearAtStartOfCapture_->setChecked(s.ChartClearAtStartOfCapture);
  cbAlarmCounterResetOnStartCapture_->setChecked(s.AlarmCounterResetOnStartCapture);
  cbChartInsertMarkerOnStartCapture_->setChecked(s.ChartInsertMarkerOnStartCapture);
  cbShowMsgNTDriver_->setChecked(s.ShowMsgNTDriver);
  cbShowMsgPluginTestResult_->setChecked(s.ShowMsgPluginTestResult);
  // setValue clamps to the field's range: a CaptureInterval of 0 shows as 1, a ChartMaxPoints of
  // 5000 as 1000, and OK stores the number shown.
  edCaptureInterval_->setValue(s.CaptureInterval);
  edChartMaxPoints_->setValue(s.ChartMaxPoints);
  edChartMaxPointsBeforeFirstAlarm_->setValue(s.ChartMaxPointsBeforeFirstAlarm);
  edChartMaxPointsAfterLastAlarm_->setValue(s.ChartMaxPointsAfterLastAlarm);
  logPage_->Load(CurrentLogChoice(edited_));
  publishPage_->Load(edited_);
  // Needed even though the fields are connected, since valueChanged is emitted only on a real
  // change: settings of 100, 100, 10 and 10 equal the initial values, and the duration labels
  // would stay empty.
  edCaptureIntervalChange();
}

void TfmOptions::cbHWInterfacesChange() {
  const int row = cbHWInterfaces_->currentIndex();
  // The index is -1 when the list is empty or nothing is selected; there is then no plugin to
  // probe.
  if (row < 0) return;
  DispatchCommand(core_.platform, [&] {
    // When the probe fails, the labels and port buttons keep what they showed before.
    if (!ProbePlugin(core_, row)) return;
    const TPlugin& plugin = core_.host.ActivePlugin;
    lblHWInterfaceDesc_->setText(FromCore(plugin.LongDesc));
    lblHWInterfaceAnalogInputCapacity_->setText(QString::number(plugin.AnalogCapacity));
    lblHWInterfaceDigitalInputCapacity_->setText(QString::number(plugin.DigitalCapacity));
    for (std::size_t i = 0; i < PortAddresses.size(); ++i) {
      bool uses = plugin.JOYAvail;
      if (PortAddresses[i].kind == PortKind::Parallel) uses = plugin.LPTAvail;
      if (PortAddresses[i].kind == PortKind::Serial) uses = plugin.COMAvail;
      // A port can be chosen only if the machine has it and the plugin uses its kind: rbCOM2 needs
      // both PortsAvailable[3] and COMAvail. Disabling leaves the tick in place, so StoreControls
      // still reads a greyed choice.
      rbPorts_[i]->setEnabled(core_.host.PortsAvailable[i] && uses);
    }
  });
}

void TfmOptions::btnTestClick() {
  const int row = cbHWInterfaces_->currentIndex();
  // Tests the row selected in the list at this moment, whether or not it is the plugin saved in
  // the settings.
  DispatchCommand(core_.platform, [&] { TestPlugin(core_, row); });
}

void TfmOptions::edCaptureIntervalChange() {
  // All four durations are worked out together from the current field values, so one handler
  // serves every field and the labels cannot disagree with each other.
  const RecordDurationTexts texts = RecordDurations(
      edCaptureInterval_->value(), edChartMaxPoints_->value(),
      edChartMaxPointsBeforeFirstAlarm_->value(), edChartMaxPointsAfterLastAlarm_->value(),
      core_.decimalSeparator);
  lblCaptureInterval_->setText(FromCore(texts.captureInterval));
  lblChartMaxPoints_->setText(FromCore(texts.maxPoints));
  lblChartMaxPointsBeforeFirstAlarm_->setText(FromCore(texts.beforeFirstAlarm));
  lblChartMaxPointsAfterLastAlarm_->setText(FromCore(texts.afterLastAlarm));
}

// The controls into the edited settings; a port row with no ticked button leaves its setting.
void TfmOptions::StoreControls() {
  TAppSettings& s = edited_;
  auto ticked = [this](int kind, uint16_t& setting) {
    // checkedId is -1 when the row has no tick. Otherwise it is an index into PortAddresses: id 3
    // gives the address of the second serial port.
    const int id = portRows_[static_cast<std::size_t>(kind)]->checkedId();
    if (id >= 0) setting = PortAddresses[static_cast<std::size_t>(id)].address;
  };
  ticked(0, s.PortLPTToUse);
  ticked(1, s.PortCOMToUse);
  ticked(2, s.PortJOYToUse);
  s.CaptureInterval = edCaptureInterval_->value();
  s.ChartClearAtStartOfCapture = cbChartClearAtStartOfCapture_->isChecked();
  s.AlarmCounterResetOnStartCapture = cbAlarmCounterResetOnStartCapture_->isChecked();
  s.ChartInsertMarkerOnStartCapture = cbChartInsertMarkerOnStartCapture_->isChecked();
  s.ChartMaxPoints = edChartMaxPoints_->value();
  s.ChartMaxPointsBeforeFirstAlarm = edChartMaxPointsBeforeFirstAlarm_->value();
  s.ChartMaxPointsAfterLastAlarm = edChartMaxPointsAfterLastAlarm_->value();
  s.ShowMsgNTDriver = cbShowMsgNTDriver_->isChecked();
  s.ShowMsgPluginTestResult = cbShowMsgPluginTestResult_->isChecked();
  // The log and publishing pages write into the same copy, so it is complete before accept checks
  // it.
  StoreLogChoice(s, logPage_->Choice());
  publishPage_->Store(s);
}

void TfmOptions::accept() {
  // Only edited_ changes here. If the check below stops the dialog from closing, the program's
  // settings are untouched and the next OK gathers the controls again.
  StoreControls();
  // Publishing settings that cannot be used are said at once, on their page, and not stored.
  if (const std::string problem = PublishSettingsProblem(edited_); !problem.empty()) {
    pcOptions_->setCurrentWidget(publishPage_);
    core_.platform.ShowMessage(problem);
    return;
  }
  // The interface is passed on by its list text, or as an empty string when nothing is selected.
  const std::string entry =
      cbHWInterfaces_->currentIndex() >= 0 ? ToCore(cbHWInterfaces_->currentText()) : std::string();
  DispatchCommand(core_.platform, [&] { StoreOptions(core_, entry, edited_, saved_); });
  // Comes after StoreOptions because it reads the active plugin and the ports to use from the
  // core, which must already reflect the new choice.
  UpdateInterfacePanels(core_.statusPanels, core_.host.ActivePlugin, core_.PortsToUse());
  QDialog::accept();
}

void TfmOptions::reject() {
  // Browsing the list may have made another plugin active, so the one remembered at opening is
  // restored before closing. QDialog also sends Escape and the close box here, so they undo the
  // same way as the Cancel button.
  DispatchCommand(core_.platform, [&] { RestorePluginAfterCancel(core_, saved_); });
  QDialog::reject();
}

}  // namespace velnoris
