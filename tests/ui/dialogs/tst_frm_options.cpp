// The options dialog on the plug-ins of the build in a program folder of the test's: its tabs,
// the durations shown for the record sizes, the interface list and its probe, the port buttons
// a plug-in allows, the test button and a faulty plug-in, OK, and the ways of leaving without
// OK, which bring back the plug-in of before so that a capture can start.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/paths.h"
#include "engine/capture_loop.h"
#include "engine/config_commands.h"
#include "engine/core.h"
#include "engine/plugin_activation.h"
#include "host/plugin_registry.h"
#include "tests/support/accessible_tree.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"
#include "ui/dialogs/frm_options.h"

namespace velnoris {
namespace {

// The literal is cut in two after \xE9 because a hex escape takes every hex digit that follows:
// the "c" of "chou" would be read as part of it. The accented letter is a single byte here, not
// UTF-8.
const std::string kLoadFailed = "Le chargement du plugin a \xE9" "chou\xE9.";

// A core on a fake platform and a fake clock, with a temporary folder as its program folder. Each
// test builds its own, so settings, messages and plug-in state do not carry over from one test to
// the next.
struct Rig {
  // The comma given to the core is the decimal separator that the duration labels are expected to
  // show, as in "0,100 s". Passing false leaves the folder without plug-ins, for the tests that
  // need none.
  explicit Rig(bool withPlugins = true) : core(platform, clock, ',') {
    core.paths.ProgramDir = folder.Path();
    core.paths.RecordsDir = folder.Path();
    // Every port is marked as present, so a port missing on the machine is no reason for a button
    // to be disabled.
    core.host.PortsAvailable.fill(true);
    if (withPlugins) {
      for (const char* name : {"_Simulation.hwl", "Miravel.hwl", "Parlin.hwl", "Parmux.hwl", "Serlin.hwl"})
        Copy(std::string(VELNORIS_BIN_DIR) + "/" + name);
    }
  }
  // The file name is appended straight to the folder, so Path() has to end with a separator.
  // copy_file throws when the source is missing or the target already exists, so a plug-in can be
  // copied only once per rig.
  void Copy(const std::string& from) {
    std::filesystem::copy_file(from, folder.Path() + ExtractFileName(from));
  }
  // Reads the folder as it is at that moment: a plug-in copied later is not in the list. Call it
  // after the last Copy and before the dialog is built.
  void Scan() { ScanPlugins(core.host, core); }
  // The result serves as a row of the cbHWInterfaces box too, which holds only as long as the
  // dialog fills the box in the order of the scan list.
  int RowOf(const char* fileName) const { return FindPluginEntry(core.host, fileName); }

  // Members are built in the order of their declaration and destroyed in reverse. The core is
  // built from the platform and the clock, so it must stay below them; it is also gone before the
  // folder is removed.
  test_support::TempFolder folder;
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  Core core;
};

// Finds a control at any depth by its object name and its type. A missing name or a wrong type
// ends the whole run through qFatal, so callers can use the pointer without a check.
template <typename W>
W* Child(const QWidget& parent, const char* name) {
  W* child = parent.findChild<W*>(QString::fromLatin1(name));
  if (child == nullptr) qFatal("no control %s", name);
  return child;
}

QString Text(const QWidget& dialog, const char* label) { return Child<QLabel>(dialog, label)->text(); }

// A short capture: two ticks, then Stop from the wait.
int CaptureTwoTicks(Rig& rig) {
  int waits = 0;
  // The capture runs inside ActCaptureStart, so this hook is the only place from which the test
  // can act on it. It moves the fake clock by the time asked for, so no real time passes, and asks
  // for the stop at the second wait.
  rig.platform.onWait = [&](uint32_t ms) {
    rig.clock.AdvanceMs(ms);
    if (++waits == 2) ActCaptureStop(rig.core);
  };
  ActCaptureStart(rig.core);
  // The hook holds a reference to the local counter, so it must be removed before this function
  // returns; a later wait would otherwise write to a dead variable.
  rig.platform.onWait = nullptr;
  return waits;
}

}  // namespace

// Qt Test runs each private slot as a test of its own. A failing QCOMPARE or QVERIFY returns from
// the slot at once, so the checks after it are not made.
class TestFrmOptions : public QObject {
  Q_OBJECT

 private slots:
  void windowAndTabs() {
    Rig rig;
    rig.Scan();
    TfmOptions dialog(rig.core);
    QCOMPARE(dialog.objectName(), QStringLiteral("fmOptions"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Options / Pr\u00e9" "f\u00e9rences utilisateur"));
    QCOMPARE(dialog.size(), QSize(433, 305));
    const QTabWidget* tabs = Child<QTabWidget>(dialog, "pcOptions");
    QCOMPARE(tabs->geometry(), QRect(8, 8, 417, 249));
    const QStringList captions{QStringLiteral("Interface mat\u00e9rielle"), "Acquisition",
                               "Enregistrement", "Divers", "Journal", "Publication"};
    QCOMPARE(tabs->count(), 6);
    for (int i = 0; i < 6; ++i) QCOMPARE(tabs->tabText(i), captions[i]);
    QCOMPARE(tabs->currentIndex(), 0);
    const QSpinBox* interval = Child<QSpinBox>(dialog, "edCaptureInterval");
    QCOMPARE(interval->minimum(), 1);
    QCOMPARE(interval->maximum(), 10000);
    QCOMPARE(interval->singleStep(), 10);
    // The three record sizes share one range, and zero is an accepted value, unlike the interval,
    // which starts at 1.
    for (const char* name : {"edChartMaxPoints", "edChartMaxPointsBeforeFirstAlarm",
                             "edChartMaxPointsAfterLastAlarm"}) {
      const QSpinBox* spin = Child<QSpinBox>(dialog, name);
      QCOMPARE(spin->minimum(), 0);
      QCOMPARE(spin->maximum(), 1000);
      QCOMPARE(spin->singleStep(), 1);
    }
    QCOMPARE(Child<QWidget>(dialog, "imgRecordWindow")->size(), QSize(393, 57));
    QVERIFY(!Child<QWidget>(dialog, "imgRecordWindow")->accessibleName().isEmpty());
    QVERIFY(Child<QPushButton>(dialog, "btnOK")->isDefault());
    // The list: "FILE - short description", in the order of the scan list.
    const QComboBox* list = Child<QComboBox>(dialog, "cbHWInterfaces");
    // One row for each of the five plug-ins that the rig copies.
    QCOMPARE(list->count(), 5);
    QVERIFY(list->itemText(rig.RowOf("SERLIN.HWL")).startsWith(QStringLiteral("SERLIN.HWL - ")));
    QVERIFY(!list->isEditable());
  }

  // Each label is the interval in milliseconds times the number of points, shown in seconds with
  // three decimals. 100 ms times 100 points is 10000 ms, shown as "10,000 s": ten seconds, the
  // comma being the decimal separator. The last case, 10000 ms times 1000 points, gives "10000,000
  // s", with no grouping of thousands.
  void durationLabelsUnderACommaSeparator() {
    struct Case {
      int interval, a, b, c;
      QStringList texts;  // interval, a, b, c
    };
    const std::vector<Case> cases = {
        {100, 100, 10, 10, {"0,100 s", "10,000 s", "1,000 s", "1,000 s"}},
        {1, 1000, 10, 10, {"0,001 s", "1,000 s", "0,010 s", "0,010 s"}},
        {10000, 1000, 10, 10, {"10,000 s", "10000,000 s", "100,000 s", "100,000 s"}},
    };
    for (const Case& c : cases) {
      // A fresh rig per case, with the settings filled in before the dialog is built, since the
      // labels are checked as they stand at the opening.
      Rig rig(false);
      rig.core.settings.CaptureInterval = c.interval;
      rig.core.settings.ChartMaxPoints = c.a;
      rig.core.settings.ChartMaxPointsBeforeFirstAlarm = c.b;
      rig.core.settings.ChartMaxPointsAfterLastAlarm = c.c;
      TfmOptions dialog(rig.core);
      // The extra parentheses keep the commas inside the braces from being taken as separators of
      // the macro's arguments.
      QCOMPARE((QStringList{Text(dialog, "lblCaptureInterval"), Text(dialog, "lblChartMaxPoints"),
                            Text(dialog, "lblChartMaxPointsBeforeFirstAlarm"),
                            Text(dialog, "lblChartMaxPointsAfterLastAlarm")}),
               c.texts);
    }
    // They follow the spin edits.
    Rig rig(false);
    TfmOptions dialog(rig.core);
    // A change of the interval must refresh the labels of the sizes as well: the untouched 100
    // points become 100 times 200 ms, or 20 s. Below, 5 points at 200 ms give 1 s.
    Child<QSpinBox>(dialog, "edCaptureInterval")->setValue(200);
    QCOMPARE(Text(dialog, "lblChartMaxPoints"), QStringLiteral("20,000 s"));
    Child<QSpinBox>(dialog, "edChartMaxPointsAfterLastAlarm")->setValue(5);
    QCOMPARE(Text(dialog, "lblChartMaxPointsAfterLastAlarm"), QStringLiteral("1,000 s"));
  }

  void emptyPluginListThenOk() {
    Rig rig(false);
    rig.Scan();
    // The settings name a plug-in that is not in the scan list, so no row can be selected and the
    // labels fall back to "inconnue" and zero.
    rig.core.host.ActivePlugin.PluginFileName = "/ailleurs/Miravel.hwl";
    TfmOptions dialog(rig.core);
    QCOMPARE(Child<QComboBox>(dialog, "cbHWInterfaces")->count(), 0);
    QCOMPARE(Text(dialog, "lblHWInterfaceDesc"), QStringLiteral("inconnue"));
    QCOMPARE(Text(dialog, "lblHWInterfaceAnalogInputCapacity"), QStringLiteral("0"));
    QCOMPARE(Text(dialog, "lblHWInterfaceDigitalInputCapacity"), QStringLiteral("0"));
    QTest::mouseClick(Child<QPushButton>(dialog, "btnTest"), Qt::LeftButton);  // nothing to test
    QVERIFY(rig.platform.messages.empty());

    Child<QSpinBox>(dialog, "edCaptureInterval")->setValue(250);
    Child<QSpinBox>(dialog, "edChartMaxPoints")->setValue(300);
    Child<QCheckBox>(dialog, "cbChartClearAtStartOfCapture")->setChecked(true);
    // Checked by program, so the choice is made whether or not the button is enabled with no
    // plug-in selected.
    Child<QRadioButton>(dialog, "rbLPT2")->setChecked(true);
    Child<QRadioButton>(dialog, "rbCOM3")->setChecked(true);
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(rig.core.settings.CaptureInterval, 250);
    QCOMPARE(rig.core.settings.ChartMaxPoints, 300);
    QVERIFY(rig.core.settings.ChartClearAtStartOfCapture);
    // The settings hold a port number and not the index of the button: LPT2 gives 632 (0x278) and
    // COM3 gives 1000 (0x3E8).
    QCOMPARE(rig.core.settings.PortLPTToUse, uint16_t{632});
    QCOMPARE(rig.core.settings.PortCOMToUse, uint16_t{1000});
    // With no row to activate, OK still closes the dialog and stores the settings. The earlier
    // file name is dropped, and the user gets a single message about the failed load.
    QCOMPARE(rig.core.host.ActivePlugin.PluginFileName, std::string());
    QCOMPARE(rig.platform.messages, std::vector<std::string>{kLoadFailed});
  }

  // The "Journal" tab shows the log's settings and OK stores what it holds; the empty folder
  // field names the default folder beside the records.
  void journalTabShowsAndStoresTheLogSettings() {
    Rig rig(false);
    // The rig puts the records in the folder itself; one level deeper, the default log folder
    // beside them becomes "Logs/" inside the test's own folder.
    rig.core.paths.RecordsDir = rig.folder.Path() + "Records/";
    rig.core.settings.LogKeepDays = 5;
    // The setting holds an English word while the box shows a French one: "hour" appears as
    // "heure", and row 1 is stored as "day". The stored words must not follow the captions.
    rig.core.settings.LogRollEvery = "hour";
    TfmOptions dialog(rig.core);
    auto* on = Child<QCheckBox>(dialog, "cbLogContinuous");
    auto* folder = Child<QLineEdit>(dialog, "edLogFolder");
    auto* roll = Child<QComboBox>(dialog, "cbLogRollEvery");
    auto* keep = Child<QSpinBox>(dialog, "edLogKeepDays");
    QVERIFY(!on->isChecked());
    QCOMPARE(folder->text(), QString());
    QCOMPARE(folder->placeholderText(), QString::fromStdString(rig.folder.Path() + "Logs/"));
    QCOMPARE(roll->currentText(), QStringLiteral("heure"));
    QCOMPARE(keep->value(), 5);

    on->setChecked(true);
    // The blanks around the path are there on purpose: OK has to store it without them.
    folder->setText(QStringLiteral("  /var/tmp/journal  "));
    roll->setCurrentIndex(1);
    keep->setValue(30);
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QVERIFY(rig.core.settings.LogContinuous);
    QCOMPARE(rig.core.settings.LogFolder, std::string("/var/tmp/journal"));
    QCOMPARE(rig.core.settings.LogRollEvery, std::string("day"));
    QCOMPARE(rig.core.settings.LogKeepDays, 30);
  }

  // The dialog edits a copy of the whole settings record: what it has no control for comes back
  // from OK as it went in, and a change made in the dialog is only stored by OK.
  void okKeepsTheSettingsTheDialogDoesNotShow() {
    Rig rig(false);
    // A reference into the core, so the checks after the dialog read what OK stored there.
    TAppSettings& s = rig.core.settings;
    s.MaxAnalogValues = 12;
    s.MaxDigitalValues = 7;
    s.PluginIsolation = false;
    // This one does have a field, on the "Journal" page. Left untouched, it has to come back from
    // OK as well.
    s.LogFolder = "/srv/journal";
    s.CaptureInterval = 300;
    {
      TfmOptions dialog(rig.core);
      Child<QSpinBox>(dialog, "edCaptureInterval")->setValue(450);
      QCOMPARE(rig.core.settings.CaptureInterval, 300);  // not before OK
      QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    }
    QCOMPARE(s.CaptureInterval, 450);
    QCOMPARE(s.MaxAnalogValues, 12);
    QCOMPARE(s.MaxDigitalValues, 7);
    QVERIFY(!s.PluginIsolation);
    QCOMPARE(s.LogFolder, std::string("/srv/journal"));
  }

  // A topic prefix that cannot be used is said at OK, on the "Publication" page, which stays
  // open; nothing is stored until the prefix is mended.
  void okWithAnUnusableTopicPrefixStaysOnThePublicationPage() {
    Rig rig(false);
    rig.core.settings.PublishTopic = "usine/poste7";
    TfmOptions dialog(rig.core);
    // Shown, because the test tells a refused OK from an accepted one by isVisible(), which would
    // be false from the start otherwise.
    dialog.show();
    auto* broker = Child<QLineEdit>(dialog, "edPublishBroker");
    auto* topic = Child<QLineEdit>(dialog, "edPublishTopic");
    QCOMPARE(topic->text(), QStringLiteral("usine/poste7"));
    broker->setText(QStringLiteral("mqtt://127.0.0.1:1"));
    // "#" is a wildcard in MQTT, allowed when subscribing but not in a topic that is published to.
    // The message is recognised below by "jokers", the French word for wildcards.
    topic->setText(QStringLiteral("usine/#"));
    // A valid change on another page, made along with the bad prefix, shows that a refused OK
    // stores nothing at all: the interval is still 100 after the first click. The spin box keeps
    // its 450, which the second click stores.
    Child<QSpinBox>(dialog, "edCaptureInterval")->setValue(450);
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(Child<QTabWidget>(dialog, "pcOptions")->currentWidget()->objectName(), QStringLiteral("tsPublish"));
    QCOMPARE(rig.platform.messages.size(), std::size_t{1});
    QVERIFY(rig.platform.messages[0].find("jokers") != std::string::npos);
    QCOMPARE(rig.core.settings.PublishTopic, std::string("usine/poste7"));
    QCOMPARE(rig.core.settings.CaptureInterval, 100);

    broker->setText(QString());  // publishing left off: nothing connects in this test
    topic->setText(QStringLiteral("  usine/poste8 "));
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rig.core.settings.PublishTopic, std::string("usine/poste8"));
    QCOMPARE(rig.core.settings.CaptureInterval, 450);
  }

  void portButtonsFromTheSettingsAndThePlugin() {
    Rig rig;
    rig.Scan();
    rig.core.settings.PortLPTToUse = 956;  // neither LPT1 nor LPT2: LPT1 stays ticked
    rig.core.settings.PortCOMToUse = 760;
    // Only the name is set and nothing is activated: the dialog finds the row from the file name
    // and probes the plug-in itself.
    rig.core.host.ActivePlugin.PluginFileName = rig.folder.Path() + "Serlin.hwl";
    TfmOptions dialog(rig.core);
    QVERIFY(Child<QRadioButton>(dialog, "rbLPT1")->isChecked());
    QVERIFY(Child<QRadioButton>(dialog, "rbCOM2")->isChecked());
    QVERIFY(!Child<QRadioButton>(dialog, "rbCOM1")->isChecked());
    QVERIFY(Child<QRadioButton>(dialog, "rbJOY1")->isChecked());
    // The selected entry is the plug-in of the settings, probed at the opening.
    QCOMPARE(Child<QComboBox>(dialog, "cbHWInterfaces")->currentIndex(), rig.RowOf("SERLIN.HWL"));
    QCOMPARE(Text(dialog, "lblHWInterfaceDigitalInputCapacity"), QStringLiteral("4"));
    QCOMPARE(Text(dialog, "lblHWInterfaceAnalogInputCapacity"), QStringLiteral("0"));
    // A serial-only plug-in: only the COM buttons.
    for (const char* name : {"rbCOM1", "rbCOM2", "rbCOM3", "rbCOM4"})
      QVERIFY2(Child<QRadioButton>(dialog, name)->isEnabled(), name);
    for (const char* name : {"rbLPT1", "rbLPT2", "rbJOY1"})
      QVERIFY2(!Child<QRadioButton>(dialog, name)->isEnabled(), name);
    QVERIFY(Child<QRadioButton>(dialog, "rbLPT1")->isChecked());  // disabled, still ticked

    // Choosing Parlin probes it: the parallel buttons instead.
    Child<QComboBox>(dialog, "cbHWInterfaces")->setCurrentIndex(rig.RowOf("PARLIN.HWL"));
    QVERIFY(Child<QRadioButton>(dialog, "rbLPT2")->isEnabled());
    QVERIFY(!Child<QRadioButton>(dialog, "rbCOM1")->isEnabled());
    QCOMPARE(Text(dialog, "lblHWInterfaceDigitalInputCapacity"), QStringLiteral("5"));
    // The probe writes to the core's active plug-in at once, without waiting for OK, and leaves it
    // unloaded. That is why leaving without OK has something to bring back.
    QCOMPARE(rig.core.host.ActivePlugin.PluginFileName, rig.folder.Path() + "Parlin.hwl");
    QVERIFY(!rig.core.host.ActivePlugin.Loaded);

    // Each row is its own choice.
    Child<QRadioButton>(dialog, "rbCOM4")->setChecked(true);
    QVERIFY(Child<QRadioButton>(dialog, "rbLPT1")->isChecked());
    QVERIFY(!Child<QRadioButton>(dialog, "rbCOM2")->isChecked());
  }

  void cancelEscapeAndTheCloseBoxBringTheEarlierPluginBack() {
    // One full round for each way of leaving, each with its own rig, so that a plug-in left
    // unloaded by one way cannot affect the next.
    for (int way = 0; way < 3; ++way) {
      Rig rig;
      rig.Scan();
      ActivatePlugin(rig.core, rig.folder.Path() + "_Simulation.hwl");
      QVERIFY(rig.core.host.ActivePlugin.Loaded);
      // A copy of the name, since the probes in the dialog overwrite the original.
      const std::string before = rig.core.host.ActivePlugin.PluginFileName;
      // Bringing the plug-in back must not reset the input table to its defaults; this caption
      // would be lost if it did.
      rig.core.channels.Inputs[0].Caption = "Pompe";
      rig.core.settings.CaptureInterval = 100;
      {
        TfmOptions dialog(rig.core);
        dialog.show();
        QVERIFY(!rig.core.host.ActivePlugin.Loaded);  // the opening probe released it
        Child<QComboBox>(dialog, "cbHWInterfaces")->setCurrentIndex(rig.RowOf("MIRAVEL.HWL"));
        Child<QSpinBox>(dialog, "edCaptureInterval")->setValue(500);
        // Miravel has 14 analog inputs and _Simulation 64, so the capacity tells which of the two
        // is in place: 14 here, and 64 again once the dialog is gone.
        QCOMPARE(rig.core.host.ActivePlugin.AnalogCapacity, uint8_t{14});
        switch (way) {
          case 0: QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton); break;
          case 1: QTest::keyClick(&dialog, Qt::Key_Escape); break;
          case 2: dialog.close(); break;
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
      }
      const TPlugin& plugin = rig.core.host.ActivePlugin;
      QVERIFY2(plugin.Loaded, qPrintable(QString::number(way)));
      QCOMPARE(plugin.PluginFileName, before);
      QCOMPARE(plugin.AnalogCapacity, uint8_t{64});
      QCOMPARE(rig.core.settings.CaptureInterval, 100);  // no setting changed
      QCOMPARE(rig.core.channels.Inputs[0].Caption, std::string("Pompe"));
      QCOMPARE(rig.core.statusPanels[1], std::string("_Simulation"));
      // A loaded flag alone would not prove much: a real capture has to run through both ticks,
      // without a message or an error box, and leave at least one point in the first series.
      QCOMPARE(CaptureTwoTicks(rig), 2);
      QVERIFY(rig.platform.messages.empty());
      QVERIFY(rig.platform.errorBoxes.empty());
      QVERIFY(rig.core.series[0].Count() >= 1);
    }
  }

  void okActivatesTheChosenPlugin() {
    Rig rig;
    rig.Scan();
    ActivatePlugin(rig.core, rig.folder.Path() + "_Simulation.hwl");
    TfmOptions dialog(rig.core);
    dialog.show();
    Child<QComboBox>(dialog, "cbHWInterfaces")->setCurrentIndex(rig.RowOf("PARMUX.HWL"));
    QVERIFY(dialog.isVisible());
    // The key goes to the list and not to the button. A box that is not editable leaves Enter to
    // the dialog, which then clicks its default button, so this depends on btnOK staying the
    // default.
    QTest::keyClick(Child<QComboBox>(dialog, "cbHWInterfaces"), Qt::Key_Return);  // Enter = OK
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(rig.core.host.ActivePlugin.Loaded);
    QCOMPARE(rig.core.host.ActivePlugin.PluginFileName, rig.folder.Path() + "Parmux.hwl");
    QCOMPARE(rig.core.statusPanels[1], std::string("Parmux"));
  }

  // A configuration loaded from its file, then OK with the same plug-in: the inputs stay as the
  // file gave them, the configuration is not modified, and Save writes them back unchanged.
  // Choosing another plug-in resets the table to its defaults and marks the configuration.
  void okKeepsALoadedConfigurationWhenThePluginIsTheSame() {
    Rig rig;
    rig.Scan();
    ActivatePlugin(rig.core, rig.folder.Path() + "_Simulation.hwl");
    // Three values of different kinds, set away from what the plug-in gave, so that a table reset
    // by OK would show up in the comparison.
    rig.core.channels.Inputs[0].Caption = "Pression cuve";
    rig.core.channels.Inputs[1].InputEnabled = 0;
    rig.core.channels.Inputs[3].LineColor = 0x00AA00;
    const std::string file = rig.folder.Path() + "essai.hwc";
    SaveInputConfig(rig.core, file);
    const std::string written = test_support::ReadBytes(file);
    // Starts a new configuration before loading, so that the values compared later come from the
    // file and are not left over in memory.
    ActConfigNew(rig.core);
    LoadInputConfig(rig.core, file);
    const auto loaded = rig.core.channels.Inputs;
    {
      TfmOptions dialog(rig.core);
      dialog.show();
      QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QVERIFY(rig.core.host.ActivePlugin.Loaded);
    // The opening probe unloads the plug-in and OK activates it again, so the table has to come
    // through an activation unchanged. The yardstick is the state just after the load.
    QVERIFY(rig.core.channels.Inputs == loaded);
    QVERIFY(!rig.core.documents.ConfigModified);
    // No file name is passed: Save works on the file that the configuration was loaded from.
    ActConfigSave(rig.core);
    QCOMPARE(test_support::ReadBytes(file), written);

    {
      TfmOptions dialog(rig.core);
      dialog.show();
      Child<QComboBox>(dialog, "cbHWInterfaces")->setCurrentIndex(rig.RowOf("MIRAVEL.HWL"));
      QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    }
    QCOMPARE(rig.core.host.ActivePlugin.PluginFileName, rig.folder.Path() + "Miravel.hwl");
    QVERIFY(rig.core.documents.ConfigModified);
    QVERIFY(rig.core.channels.Inputs[0].Caption != "Pression cuve");
    QVERIFY(rig.platform.errorBoxes.empty());
  }

  // A screen reader reads the value labels by what they show, with what they are as their
  // description.
  void aScreenReaderReadsTheValues() {
    Rig rig;
    rig.Scan();
    rig.core.host.ActivePlugin.PluginFileName = rig.folder.Path() + "Serlin.hwl";
    TfmOptions dialog(rig.core);
    dialog.show();
    // The accessible tree is read only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto tree = test_support::AccessibleTree(&dialog);
    // The label is looked up by its description, which is fixed, and its name is then the value
    // shown. Exactly one match is required, so two labels with the same description would fail
    // here.
    const auto digital = test_support::WithDescription(tree, QStringLiteral("Nombre d'entr\u00e9" "e num\u00e9riques"));
    QCOMPARE(digital.size(), qsizetype{1});
    QCOMPARE(digital[0].name, QStringLiteral("4"));
    const auto analog = test_support::WithDescription(tree, QStringLiteral("Nombre d'entr\u00e9" "e analogiques"));
    QCOMPARE(analog.size(), qsizetype{1});
    QCOMPARE(analog[0].name, QStringLiteral("0"));
  }

  void theTestButtonAndAFaultyPlugin() {
    Rig rig;
    // Copied before the scan, so that the faulty plug-in gets a row like the others.
    rig.Copy(VELNORIS_HOST_TEST_PLUGIN_DIR "/CrashTest.hwl");
    rig.Scan();
    // Set before the dialog is built, as the test expects a message for a successful result too.
    rig.core.settings.ShowMsgPluginTestResult = true;
    TfmOptions dialog(rig.core);
    QComboBox* list = Child<QComboBox>(dialog, "cbHWInterfaces");
    list->setCurrentIndex(rig.RowOf("_SIMULATION.HWL"));
    QTest::mouseClick(Child<QPushButton>(dialog, "btnTest"), Qt::LeftButton);
    QCOMPARE(rig.platform.messages,
             std::vector<std::string>{"Test interne du plugin \"_Simulation\" :  OK"});
    // Emptied so that the count below covers the faulty plug-in alone.
    rig.platform.messages.clear();

    list->setCurrentIndex(rig.RowOf("CRASHTEST.HWL"));
    QTest::mouseClick(Child<QPushButton>(dialog, "btnTest"), Qt::LeftButton);
    QCOMPARE(rig.platform.messages.size(), std::size_t{1});
    // rfind from position 0 matches only at the start, so this asks for the prefix and leaves the
    // text after it free.
    QVERIFY(rig.platform.messages[0].rfind(kPluginTestFailed, 0) == 0);
    QCOMPARE(rig.platform.errorBoxes.size(), std::size_t{1});
    QVERIFY(!rig.core.host.ActivePlugin.Loaded);
    // The dialog goes on: another probe, and OK activates.
    list->setCurrentIndex(rig.RowOf("SERLIN.HWL"));
    QCOMPARE(Text(dialog, "lblHWInterfaceDigitalInputCapacity"), QStringLiteral("4"));
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QVERIFY(rig.core.host.ActivePlugin.Loaded);
  }
};

}  // namespace velnoris

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(velnoris::TestFrmOptions)
#include "tst_frm_options.moc"
