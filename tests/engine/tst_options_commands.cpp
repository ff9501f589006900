// The options commands on real plug-ins in a program folder of the test's: the probe, the
// self-test, faults in both, the confirmation, the return to the plug-in of before, and the
// durations of the record-window sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/paths.h"
#include "engine/config_commands.h"
#include "engine/core.h"
#include "engine/options_commands.h"
#include "engine/plugin_activation.h"
#include "host/plugin_registry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

using test_support::FakeClock;
using test_support::FakePlatform;
using test_support::TempFolder;

// Runs the options commands against plug-in files copied into a temporary program folder, with a
// fake platform that records the message boxes. The tests follow the dialog's path: scan the
// folder, remember the active plug-in, probe a row as opening the dialog does, then confirm with
// StoreOptions or cancel with RestorePluginAfterCancel. All of this passes through one shared
// Core, whose ActivePlugin, channel table, series and status panels are checked afterwards.
// RememberPlugin has to come before the probe, because a probe overwrites ActivePlugin and leaves
// it unloaded.
const std::string kLoadFailed = "Le chargement du plugin a \xE9" "chou\xE9.";
// The messages are single-byte text, \xE9 being one accented letter. A literal is split after \xE9
// when the next letter is also a hex digit, such as c or e, which the escape would otherwise
// swallow.
const std::string kFaultMessage = std::string(kPluginTestFailed) +
                                  "\rUn message va maintenant vous indiquer l'erreur g\xE9n\xE9r\xE9" "e par "
                                  "Windows.";

// Each duration is points times interval in milliseconds, shown as seconds with three decimals:
// 100 points at 100 ms are 10 000 ms, "10,000 s".
TEST(RecordDurations, TextsInTheUserSeparator) {
  struct Case {
    int interval, a, b, c;
    char separator;
    std::vector<std::string> texts;  // interval, a, b, c
  };
  // The rows cover the 1 ms step, zero points, a result past 9999 s, which gets no thousands
  // separator, and the other decimal separator. An interval of 0 still has its own text, but the
  // three durations become "<erreur>".
  const std::vector<Case> cases = {
      {100, 100, 10, 10, ',', {"0,100 s", "10,000 s", "1,000 s", "1,000 s"}},
      {1, 1000, 0, 1, ',', {"0,001 s", "1,000 s", "0,000 s", "0,001 s"}},
      {10000, 1000, 10, 10, ',', {"10,000 s", "10000,000 s", "100,000 s", "100,000 s"}},
      {100, 100, 10, 10, '.', {"0.100 s", "10.000 s", "1.000 s", "1.000 s"}},
      {0, 100, 10, 10, ',', {"0,000 s", "<erreur>", "<erreur>", "<erreur>"}},
  };
  for (const Case& c : cases) {
    const RecordDurationTexts t = RecordDurations(c.interval, c.a, c.b, c.c, c.separator);
    EXPECT_EQ((std::vector<std::string>{t.captureInterval, t.maxPoints, t.beforeFirstAlarm,
                                        t.afterLastAlarm}),
              c.texts)
        << "interval " << c.interval;
  }
}

// The file name is what stands before " - ", in capitals, even when no description follows. Text
// without that separator gives an empty name, so a bare path is not taken for an entry.
TEST(InterfaceEntries, NameTheirFile) {
  EXPECT_EQ(PluginFileNameOfEntry("serlin.hwl - 4 entr\xE9" "es"), "SERLIN.HWL");
  EXPECT_EQ(PluginFileNameOfEntry("MIRAVEL.HWL - "), "MIRAVEL.HWL");
  EXPECT_EQ(PluginFileNameOfEntry(""), "");
  EXPECT_EQ(PluginFileNameOfEntry("/opt/velnoris/Serlin.hwl"), "");
}

// Each test gets its own folder and Core, so it may delete, rename or swap plug-in files without
// touching the built ones. SetUp only copies the files; a test that needs the list calls Scan
// itself, after adding its own plug-ins.
class OptionsCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"_Simulation.hwl", "Miravel.hwl", "Parlin.hwl", "Parmux.hwl", "Serlin.hwl"})
      Copy(std::string(VELNORIS_BIN_DIR) + "/" + name);
    core.paths.ProgramDir = folder.Path();
  }
  void Copy(const std::string& from) {
    // Path() is joined directly to file names, so it has to end with a separator. copy_file throws
    // if the target exists, so a file must be removed before another takes its name.
    std::filesystem::copy_file(from, folder.Path() + ExtractFileName(from));
  }
  // A negative result means that the file is not listed. Check it before using the row as an
  // index, as the crash tests do.
  int RowOf(const std::string& fileName) { return FindPluginEntry(core.host, fileName); }
  void Scan() { ScanPlugins(core.host, core); }

  TempFolder folder;
  FakePlatform platform;
  FakeClock clock;
  // Members are destroyed in reverse order, so the Core goes first, while the platform, the clock
  // and the folder with the plug-in files still exist. Keep it declared last.
  Core core{platform, clock, ','};
};

TEST_F(OptionsCommands, AProbeDescribesThePluginAndLeavesNothingLoaded) {
  Scan();
  // Starting from a loaded plug-in makes the test show that the probe also unloads the one in use,
  // not merely that it cleans up after itself.
  ActivatePlugin(core, folder.Path() + "_Simulation.hwl");
  ASSERT_TRUE(core.host.ActivePlugin.Loaded);
  // This is the format that PluginFileNameOfEntry takes apart again when the dialog is confirmed;
  // the two have to stay in step.
  EXPECT_EQ(InterfaceEntryText(core.host, RowOf("SERLIN.HWL")),
            "SERLIN.HWL - " + core.host.PluginList[static_cast<std::size_t>(RowOf("SERLIN.HWL"))].ShortDesc);

  ASSERT_TRUE(ProbePlugin(core, RowOf("SERLIN.HWL")));
  // The description outlives the unload: file name, capacities and port flags stay readable in
  // ActivePlugin while Loaded is false.
  const TPlugin& plugin = core.host.ActivePlugin;
  EXPECT_FALSE(plugin.Loaded);
  EXPECT_EQ(plugin.PluginFileName, folder.Path() + "Serlin.hwl");
  EXPECT_EQ(plugin.AnalogCapacity, 0);
  EXPECT_EQ(plugin.DigitalCapacity, 4);
  EXPECT_TRUE(plugin.COMAvail);
  EXPECT_FALSE(plugin.LPTAvail);
  EXPECT_FALSE(plugin.JOYAvail);
  // Activation puts the plug-in's name in this panel, so an empty text shows that the name of
  // _Simulation did not stay behind.
  EXPECT_EQ(core.statusPanels[1], "");
  EXPECT_FALSE(ProbePlugin(core, 99));  // no such row
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(OptionsCommands, AProbeOfAPluginThatHasGoneSaysSoAndChangesNothing) {
  Scan();
  // Removed after the scan, so the row still exists and the probe meets a missing file. Unlike an
  // unknown row, which only returns false, this case also shows a message.
  std::filesystem::remove(folder.Path() + "Parlin.hwl");
  EXPECT_FALSE(ProbePlugin(core, RowOf("PARLIN.HWL")));
  ASSERT_EQ(platform.messages.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a prefix test; the text
  // after the carriage return is left open.
  EXPECT_EQ(platform.messages[0].rfind("Le plugin specifi\xE9 n'existe pas :\r", 0), 0u);
}

TEST_F(OptionsCommands, FaultsOfProbeAndTestAreReportedAndLeaveNothingLoaded) {
  Copy(VELNORIS_HOST_TEST_PLUGIN_DIR "/CrashShortDesc.hwl");
  Copy(VELNORIS_HOST_TEST_PLUGIN_DIR "/CrashTest.hwl");
  Scan();
  ASSERT_GE(RowOf("CRASHTEST.HWL"), 0);
  // A plug-in that crashes while it describes itself is listed by nobody: the scan dropped it.
  EXPECT_LT(RowOf("CRASHSHORTDESC.HWL"), 0);

  // A fault is reported twice over: the message box comes first, then an Error goes up to the
  // caller. The plug-in has to be unloaded on that path too, as the checks below show.
  EXPECT_THROW(TestPlugin(core, RowOf("CRASHTEST.HWL")), Error);
  EXPECT_EQ(platform.messages, std::vector<std::string>{kFaultMessage});
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);

  // The dialog goes on: the next probe works.
  platform.messages.clear();
  EXPECT_TRUE(ProbePlugin(core, RowOf("_SIMULATION.HWL")));
  EXPECT_EQ(core.host.ActivePlugin.AnalogCapacity, 64);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(OptionsCommands, APluginThatCrashesWhenProbedIsReported) {
  // Listed while it was sound, replaced since by one that crashes while it describes itself.
  Copy(VELNORIS_HOST_TEST_PLUGIN_DIR "/CrashTest.hwl");
  // The swap needs a row that was listed under a sound plug-in, since the scan drops one that
  // crashes while describing itself. The neutral name lets another file take its place later.
  std::filesystem::rename(folder.Path() + "CrashTest.hwl", folder.Path() + "Swapped.hwl");
  Scan();
  const int row = RowOf("SWAPPED.HWL");
  ASSERT_GE(row, 0);
  std::filesystem::remove(folder.Path() + "Swapped.hwl");
  std::filesystem::copy_file(VELNORIS_HOST_TEST_PLUGIN_DIR "/CrashShortDesc.hwl",
                             folder.Path() + "Swapped.hwl");
  // A try block instead of EXPECT_THROW, because the text of the error is checked as well: it has
  // to name the plug-in at fault.
  try {
    ProbePlugin(core, row);
    ADD_FAILURE() << "the fault was not reported";
  } catch (const Error& e) {
    EXPECT_NE(e.Text().find("Swapped"), std::string::npos) << e.Text();
  }
  EXPECT_EQ(platform.messages, std::vector<std::string>{kFaultMessage});
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
}

TEST_F(OptionsCommands, TheTestShowsItsResultOnlyWhenAsked) {
  Scan();
  core.settings.ShowMsgPluginTestResult = true;
  TestPlugin(core, RowOf("_SIMULATION.HWL"));
  EXPECT_EQ(platform.messages,
            std::vector<std::string>{"Test interne du plugin \"_Simulation\" :  OK"});
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  // The fake platform gathers messages, so they are cleared to let the second run be judged alone:
  // one message with the setting on, none with it off.
  platform.messages.clear();
  core.settings.ShowMsgPluginTestResult = false;
  TestPlugin(core, RowOf("_SIMULATION.HWL"));
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(OptionsCommands, OkStoresEverySettingAndActivatesTheEntry) {
  Scan();
  core.settings.PortJOYToUse = 777;
  TAppSettings edited = core.settings;  // what the dialog opens with
  edited.PortLPTToUse = 632;
  edited.PortCOMToUse = 744;  // no ticked game-port button: that setting stays
  edited.CaptureInterval = 250;
  edited.ChartClearAtStartOfCapture = true;
  edited.AlarmCounterResetOnStartCapture = false;
  edited.ChartInsertMarkerOnStartCapture = false;
  edited.ChartMaxPoints = 500;
  edited.ChartMaxPointsBeforeFirstAlarm = 20;
  edited.ChartMaxPointsAfterLastAlarm = 30;
  edited.ShowMsgNTDriver = false;
  edited.ShowMsgPluginTestResult = false;
  // No plug-in is loaded at this point, so the remembered state is "not loaded" and the chosen
  // entry has to be activated from scratch.
  StoreOptions(core, InterfaceEntryText(core.host, RowOf("SERLIN.HWL")), edited, RememberPlugin(core.host.ActivePlugin));

  const TAppSettings& s = core.settings;
  EXPECT_EQ(s.PortLPTToUse, 632);
  EXPECT_EQ(s.PortCOMToUse, 744);
  EXPECT_EQ(s.PortJOYToUse, 777);
  EXPECT_EQ(s.CaptureInterval, 250);
  EXPECT_TRUE(s.ChartClearAtStartOfCapture);
  EXPECT_FALSE(s.AlarmCounterResetOnStartCapture);
  EXPECT_FALSE(s.ChartInsertMarkerOnStartCapture);
  EXPECT_EQ(s.ChartMaxPoints, 500);
  EXPECT_EQ(s.ChartMaxPointsBeforeFirstAlarm, 20);
  EXPECT_EQ(s.ChartMaxPointsAfterLastAlarm, 30);
  EXPECT_FALSE(s.ShowMsgNTDriver);
  EXPECT_FALSE(s.ShowMsgPluginTestResult);
  ASSERT_TRUE(core.host.ActivePlugin.Loaded);
  // The entry spells the name SERLIN.HWL, yet the stored path keeps the spelling of the file in
  // the folder, which matters where file names are case-sensitive.
  EXPECT_EQ(core.host.ActivePlugin.PluginFileName, folder.Path() + "Serlin.hwl");
  EXPECT_EQ(core.statusPanels[1], "Serlin");
  // Serlin offers a COM port and no LPT port, so the panel shows the port of PortCOMToUse, 744,
  // and not that of PortLPTToUse.
  EXPECT_EQ(core.statusPanels[2], "COM4");
}

// A configuration loaded from its file, then the options dialog confirmed: the plug-in of before
// keeps the table whole (a later Save writes the user's inputs, not the plug-in's defaults);
// another plug-in gives the table its captions and defaults and marks the configuration modified.
TEST_F(OptionsCommands, OkKeepsTheLoadedConfigurationUnlessThePluginChanges) {
  Scan();
  ActivatePlugin(core, folder.Path() + "_Simulation.hwl");
  core.channels.Inputs[0].Caption = "Pression cuve";
  core.channels.Inputs[1].InputEnabled = 0;
  core.channels.Inputs[2].LineColor = 0x123456;
  core.channels.Inputs[70].InputEnabled = 1;
  const std::string file = folder.Path() + "essai.hwc";
  SaveInputConfig(core, file);
  ActConfigNew(core);  // the plug-in's defaults again, then the user's file loaded over them
  LoadInputConfig(core, file);
  ASSERT_FALSE(core.documents.ConfigModified);
  // A copy, not a reference: it is the baseline that the table is compared with after each
  // confirmation.
  const auto loaded = core.channels.Inputs;

  const int simulation = RowOf("_SIMULATION.HWL");
  for (int round = 0; round < 2; ++round) {  // twice: nothing builds up between openings
    // Taken before the probe, which replaces the file name and clears Loaded. Taken after it,
    // StoreOptions would see a plug-in that was not loaded and give the table its defaults.
    const PluginBeforeOptions before = RememberPlugin(core.host.ActivePlugin);
    ASSERT_TRUE(ProbePlugin(core, simulation));  // what opening the dialog does
    StoreOptions(core, InterfaceEntryText(core.host, simulation), core.settings, before);
    ASSERT_TRUE(core.host.ActivePlugin.Loaded);
    EXPECT_EQ(core.channels.Inputs, loaded) << "round " << round;
    EXPECT_FALSE(core.documents.ConfigModified);
    // The series follow the table: Title comes from Caption, Visible from InputEnabled. Checking
    // both shows that reactivating the plug-in did not leave its defaults in the chart.
    EXPECT_EQ(core.series[0].Title, "Pression cuve");
    EXPECT_FALSE(core.series[1].Visible);
  }

  const PluginBeforeOptions before = RememberPlugin(core.host.ActivePlugin);
  ASSERT_TRUE(ProbePlugin(core, simulation));
  // The row probed and the entry confirmed differ here. What counts as a change is the confirmed
  // entry against the remembered plug-in, not against the one probed last.
  StoreOptions(core, InterfaceEntryText(core.host, RowOf("SERLIN.HWL")), core.settings, before);
  ASSERT_TRUE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.host.ActivePlugin.PluginFileName, folder.Path() + "Serlin.hwl");
  EXPECT_TRUE(core.documents.ConfigModified);
  // Index 64 is the first digital input. Serlin has no analog inputs and four digital ones, so its
  // labels begin there.
  EXPECT_NE(core.channels.Inputs[64].Caption, loaded[64].Caption);  // Serlin's own label
  EXPECT_TRUE(platform.messages.empty());
}

// A plug-in that was not loaded when the dialog opened (its start-up activation failed) has never
// given the table its labels: choosing it gives them, as any change of plug-in does.
TEST_F(OptionsCommands, OkWithThePluginOfBeforeNotLoadedGivesItsLabels) {
  Scan();
  core.host.ActivePlugin.PluginFileName = folder.Path() + "_Simulation.hwl";
  core.channels.Inputs[0].Caption = "Entr\xE9" "e_A1";
  const PluginBeforeOptions before = RememberPlugin(core.host.ActivePlugin);
  // The file name matches the entry chosen below, so the name alone cannot decide whether the
  // table is kept; the remembered loaded flag has to count too.
  ASSERT_FALSE(before.loaded);
  StoreOptions(core, InterfaceEntryText(core.host, RowOf("_SIMULATION.HWL")), core.settings, before);
  ASSERT_TRUE(core.host.ActivePlugin.Loaded);
  EXPECT_NE(core.channels.Inputs[0].Caption, "Entr\xE9" "e_A1");
  EXPECT_TRUE(core.documents.ConfigModified);
}

TEST_F(OptionsCommands, OkWithoutAnEntryEmptiesThePluginAndReportsTheFailedLoad) {
  core.host.ActivePlugin.PluginFileName = "/old/Parlin.hwl";
  const PluginBeforeOptions before = RememberPlugin(core.host.ActivePlugin);
  TAppSettings edited = core.settings;
  edited.CaptureInterval = 42;
  // The settings are stored even though no plug-in can be loaded. The old file name is emptied,
  // not kept, and the failure is a single message; an exception here would fail the test.
  StoreOptions(core, "", edited, before);
  EXPECT_EQ(core.settings.CaptureInterval, 42);
  EXPECT_EQ(core.host.ActivePlugin.PluginFileName, "");
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(platform.messages, std::vector<std::string>{kLoadFailed});
}

TEST_F(OptionsCommands, CancelBringsTheEarlierPluginBackWithTheTableAsItWas) {
  Scan();
  ActivatePlugin(core, folder.Path() + "_Simulation.hwl");
  core.channels.Inputs[0].Caption = "Mon entr\xE9" "e";
  core.channels.Inputs[1].InputEnabled = 0;
  core.channels.Inputs[1].LineColor = 0x123456;
  const auto inputs = core.channels.Inputs;
  const PluginBeforeOptions before = RememberPlugin(core.host.ActivePlugin);

  ASSERT_TRUE(ProbePlugin(core, RowOf("MIRAVEL.HWL")));
  // The cancel has to activate _Simulation again, because the probe unloaded it, and still keep
  // the user's captions, flags and colours instead of the plug-in's defaults.
  RestorePluginAfterCancel(core, before);

  const TPlugin& plugin = core.host.ActivePlugin;
  ASSERT_TRUE(plugin.Loaded);
  EXPECT_EQ(plugin.PluginFileName, before.pluginFileName);
  EXPECT_EQ(plugin.AnalogCapacity, 64);
  // Loaded alone would not prove that values can be read again; the plug-in's functions have to be
  // bound anew as well.
  EXPECT_TRUE(core.host.Bound.ReadValues);
  EXPECT_EQ(core.channels.Inputs, inputs);
  EXPECT_EQ(core.series[0].Title, "Mon entr\xE9" "e");
  EXPECT_FALSE(core.series[1].Visible);
  EXPECT_EQ(core.statusPanels[1], "_Simulation");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(OptionsCommands, CancelWithoutAPluginBeforeOnlyPutsTheNameBack) {
  Scan();
  core.host.ActivePlugin.PluginFileName = "/gone/Parlin.hwl";
  const PluginBeforeOptions before = RememberPlugin(core.host.ActivePlugin);
  // The probe succeeds on the copy in the test's folder and so overwrites the remembered path,
  // which gives the cancel something to put back.
  ASSERT_TRUE(ProbePlugin(core, RowOf("PARLIN.HWL")));
  RestorePluginAfterCancel(core, before);
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.host.ActivePlugin.PluginFileName, "/gone/Parlin.hwl");
  // No load is attempted for a plug-in that was not loaded before; trying the path under /gone
  // would have ended in a failure message.
  EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace velnoris
