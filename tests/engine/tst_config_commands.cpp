// The input configuration commands: loads and saves through the channel table, the plug-in a file
// names (looked up in the program folder only), the question about a modified configuration,
// New, and what a failure leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/close_query.h"
#include "engine/command_dispatch.h"
#include "engine/config_commands.h"
#include "engine/core.h"
#include "engine/series_plotting.h"
#include "engine/startup.h"
#include "files/input_config_file.h"
#include "tests/engine/support/engine_rig.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using test_support::EngineRig;
using test_support::FakeClock;
using test_support::FakePlatform;
using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

// The literals are split after \xE9 because a hex escape takes in every hex digit that follows, so
// the "e" of "entrées" or "modifiée" would become part of it. The text stops before its ending:
// the tests add " ?", or " dans\r", the file name and " ?" when the question names a file.
const std::string kQuestion =
    "La configuration actuelle des entr\xE9" "es a \xE9t\xE9 modifi\xE9" "e.\r\n"
    "Voulez-vous sauvegarder les modifications";

// Whether a library file at `path` is mapped into this process.
bool LibraryMapped(const std::string& path) {
  // Linux lists the mapped files of the process here, so the answer comes from the system and not
  // from the host's own Loaded flag. The search is for a substring: a folder path matches whatever
  // library is mapped from below it.
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(path) != std::string::npos;
}

// After a load or a save, in every case.
void ExpectProgressAndCursorGone(const FakePlatform& platform) {
  EXPECT_FALSE(platform.progressVisible);
  // The flag alone would also be false if the bar had not been touched, so the count shows that a
  // hide really took place.
  EXPECT_GE(platform.progressHides, 1);
  EXPECT_FALSE(platform.waitCursor);
}

// A program folder with the built simulation plug-in, started as the program starts, with a
// French decimal comma.
class ConfigInProgramFolder : public ::testing::Test {
 protected:
  // The library is copied in both cases and the ini file alone decides whether start-up loads it.
  // With false the tests begin without a plug-in but with one that a configuration file can name.
  // The files must exist before RunStartUp, and messages are cleared after it so that a test sees
  // its own messages alone.
  void Start(bool withPlugin) {
    fs::copy_file(VELNORIS_BIN_DIR "/_Simulation.hwl", folder.PathOf("_Simulation.hwl"));
    WriteBytes(folder.PathOf("portable"), "");
    WriteBytes(folder.PathOf("velnoris.ini"),
               std::string("[HWInterface]\nPluginFileName=") + (withPlugin ? "_Simulation.hwl" : "") + "\n");
    RunStartUp(core, folder.PathOf("velnoris"));
    // A failed ASSERT leaves this helper and not the test that called it.
    ASSERT_EQ(core.host.ActivePlugin.Loaded, withPlugin);
    platform.messages.clear();
  }
  std::string ConfigPath() const { return files.PathOf("essai.hwc"); }
  void WriteConfig(const std::string& text) { ASSERT_TRUE(WriteBytes(ConfigPath(), text)); }

  TempFolder folder{"velnoris_prog"};
  // Configurations live apart from the program folder, so a plug-in found by a load cannot have
  // been found beside the configuration file.
  TempFolder files{"velnoris_hwc"};
  FakePlatform platform;
  FakeClock clock;
  // Declared last because it is built from platform and clock. It is also destroyed first, while
  // the folders with the loaded library still exist.
  Core core{platform, clock, ','};
};

// The table is edited, saved, reset by New and read back. The reset in the middle is what gives
// the final comparison its worth: without it, a load that did nothing would pass.
TEST_F(ConfigInProgramFolder, ASavedConfigurationComesBackThroughOpen) {
  Start(true);
  ChannelTable& model = core.channels;
  TInput& pressure = model.Inputs[0];
  pressure.Caption = "Pression cuve";
  pressure.CountBeforeAlarm = 3;
  pressure.EndAlarmEnabled = 0;
  // 0.25 and 4.5 are exact in binary, so the comparison after the round trip can be strict.
  pressure.MinLimit = 0.25;
  pressure.MaxLimit = 4.5;
  pressure.LineColor = 65280;
  // Digital inputs start at index 64, so this is the seventh of them. The plug-in's defaults leave
  // it disabled, which makes the enabled state something the file has to bring back.
  model.Inputs[70].InputEnabled = 1;
  model.Inputs[70].NominalStateIsOn = 1;
  model.Inputs[127].DelayBeforeAlarm = -40;
  model.Groups[2].Caption = "Cuves";
  core.documents.ConfigModified = true;
  // These are copies, not references: New overwrites the table before they are compared.
  const auto savedInputs = model.Inputs;
  const auto savedGroups = model.Groups;

  SaveInputConfig(core, ConfigPath());
  EXPECT_EQ(core.documents.ConfigFileName, ConfigPath());
  EXPECT_FALSE(core.documents.ConfigModified);
  ExpectProgressAndCursorGone(platform);
  const std::string text = ReadBytes(ConfigPath());
  // The name is saved with the full path in the program folder, although the ini file gave the
  // bare file name.
  EXPECT_NE(text.find("PluginFileName=" + folder.PathOf("_Simulation.hwl") + "\r\n"), std::string::npos);
  // The decimal comma is the separator the fixture passed to Core.
  EXPECT_NE(text.find("MinLimit=0,25\r\nMaxLimit=4,5\r\n"), std::string::npos);
  // Section numbers restart at zero for the digital inputs: 64 + 63 = 127, the last channel.
  EXPECT_NE(text.find("[DIn_063]"), std::string::npos);

  ActConfigNew(core);  // not modified: no question
  EXPECT_TRUE(platform.questions.empty());
  EXPECT_EQ(model.Inputs[0].Caption, "Simul. Entr\xE9" "e anal. #001");
  EXPECT_EQ(model.Groups[2].Caption, "Groupe_A3");

  // Two old points let the count of 3 below tell a cleared series with its start marker from one
  // that kept its data, which would hold 5.
  core.series[0].Add(1.0, 2.0, 0);
  core.series[0].Add(2.0, 2.0, 0);
  // The reply of the scripted open dialog. It is a list of names because the dialog can also allow
  // several files.
  platform.openChoices.push_back({ConfigPath()});
  ActConfigOpen(core);
  ASSERT_EQ(platform.openRequests.size(), 1u);
  EXPECT_EQ(platform.openRequests[0].filter, "Fichiers de config. (*.hwc)|*.hwc");
  EXPECT_EQ(platform.openRequests[0].defaultExtension, "hwc");
  EXPECT_FALSE(platform.openRequests[0].multiSelect);
  EXPECT_EQ(core.documents.ConfigFileName, ConfigPath());
  EXPECT_FALSE(core.documents.ConfigModified);
  EXPECT_EQ(model.Groups, savedGroups);
  for (int c = 0; c < kChannelCount; ++c) {
    TInput expected = savedInputs[static_cast<std::size_t>(c)];
    // The rest of the structure is compared whole, so a field lost on the way to the file or back
    // fails here.
    expected.ActualState = 1;  // never written, read as on
    EXPECT_EQ(model.Inputs[static_cast<std::size_t>(c)], expected) << c;
  }
  // The chart: cleared, rebuilt from the table, a start marker on every drawn input.
  EXPECT_EQ(core.series[0].Title, "Pression cuve");
  EXPECT_EQ(core.series[0].Count(), 3u);
  EXPECT_TRUE(core.series[70].Visible);
  EXPECT_FALSE(core.series[5].Visible);
  EXPECT_TRUE(platform.messages.empty());
  ExpectProgressAndCursorGone(platform);
}

// The folder part of the Windows path is dropped and the name is matched without regard to case:
// _SIMULATION.HWL finds _Simulation.hwl. The two MinLimit lines also check that a point and a
// comma are both read as the decimal separator.
TEST_F(ConfigInProgramFolder, AWindowsPathFindsThePluginOfTheProgramFolder) {
  Start(false);
  WriteConfig("[HWInterface]\r\nPluginFileName=C:\\Acquisition\\_SIMULATION.HWL\r\n"
              "[AIn_000]\r\nCaption=Pression\r\nMinLimit=0.5\r\n[AIn_001]\r\nMinLimit=0,5\r\n");
  LoadInputConfig(core, ConfigPath());
  const TPlugin& plugin = core.host.ActivePlugin;
  ASSERT_TRUE(plugin.Loaded);
  // The host keeps the name as it is spelled in the program folder, not as the file spells it.
  EXPECT_EQ(plugin.PluginFileName, folder.PathOf("_Simulation.hwl"));
  EXPECT_TRUE(LibraryMapped(folder.PathOf("_Simulation.hwl")));
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(core.statusPanels[1], "_Simulation");
  EXPECT_EQ(core.channels.Inputs[0].Caption, "Pression");
  EXPECT_EQ(core.channels.Inputs[1].Caption, "AIn_001");  // a section without Caption
  EXPECT_EQ(core.channels.Inputs[0].MinLimit, 0.5);
  EXPECT_EQ(core.channels.Inputs[1].MinLimit, 0.5);
  // Without a Caption the section name stands in for it: 100 - 64 = 36 gives DIn_036.
  EXPECT_EQ(core.channels.Inputs[100].Caption, "DIn_036");  // no section at all
  EXPECT_EQ(core.documents.ConfigFileName, ConfigPath());
}

// Two copies lie outside the program folder: one under a name the program folder lacks, one under
// a name it shares. The first must load nothing, the second must lead to the program folder's own
// library.
TEST_F(ConfigInProgramFolder, ALibraryInAnotherFolderIsNeverLoaded) {
  TempFolder elsewhere{"velnoris_other"};
  fs::copy_file(VELNORIS_BIN_DIR "/_Simulation.hwl", elsewhere.PathOf("Outside.hwl"));
  fs::copy_file(VELNORIS_BIN_DIR "/_Simulation.hwl", elsewhere.PathOf("_Simulation.hwl"));

  // No plug-in, and the file's library lies only in the other folder: nothing is loaded, and
  // only the group captions are read; every input ends disabled with its default caption.
  Start(false);
  WriteConfig("[HWInterface]\nPluginFileName=" + elsewhere.PathOf("Outside.hwl") + "\n"
              "[DGrp_01]\nCaption=Portes\n[AIn_000]\nCaption=Pression\nInputEnabled=1\n");
  LoadInputConfig(core, ConfigPath());
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  EXPECT_TRUE(platform.messages.empty());
  // The folder is passed instead of a file, so a mapping of either copy would be caught.
  EXPECT_FALSE(LibraryMapped(elsewhere.Path()));
  // The table holds the analog groups first and the digital ones from index 4, so DGrp_01 is 4 + 1
  // = 5.
  EXPECT_EQ(core.channels.Groups[5].Caption, "Portes");
  EXPECT_EQ(core.channels.Groups[0].Caption, "AGrp_00");
  for (int c = 0; c < kChannelCount; ++c) {
    const TInput& input = core.channels.Inputs[static_cast<std::size_t>(c)];
    // This holds for input 0 too, although the file says InputEnabled=1: with no plug-in there is
    // no input to enable.
    EXPECT_EQ(input.InputEnabled, 0) << c;
  }
  EXPECT_EQ(core.channels.Inputs[0].Caption, "Entr\xE9" "e_A1");
  // Default captions count from 1 within each kind: 127 - 64 + 1 = 64.
  EXPECT_EQ(core.channels.Inputs[127].Caption, "Entr\xE9" "e_D64");
  EXPECT_EQ(core.documents.ConfigFileName, ConfigPath());

  // A name that the program folder also holds: the program folder's library, not the other.
  WriteConfig("[HWInterface]\nPluginFileName=" + elsewhere.PathOf("_Simulation.hwl") + "\n");
  LoadInputConfig(core, ConfigPath());
  ASSERT_TRUE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.host.ActivePlugin.PluginFileName, folder.PathOf("_Simulation.hwl"));
  EXPECT_FALSE(LibraryMapped(elsewhere.Path()));
}

// A load is all or nothing. The bad value comes last, after a valid plug-in name, a group and an
// input, so a loader that applied keys as it read them would leave traces that the checks below
// find.
TEST_F(ConfigInProgramFolder, ABadFloatChangesNothing) {
  Start(false);
  ChannelTable& model = core.channels;
  // A file name and a modified flag that a successful load would both replace.
  core.documents.ConfigFileName = "ancienne.hwc";
  core.documents.ConfigModified = true;
  core.series[64].Add(1.0, 1.0, 0);
  const auto inputs = model.Inputs;
  const auto groups = model.Groups;
  // Valid keys before the bad one, and a plug-in the program folder holds.
  WriteConfig("[HWInterface]\r\nPluginFileName=_Simulation.hwl\r\n[AGrp_00]\r\nCaption=Cuves\r\n"
              "[AIn_000]\r\nCaption=Pression\r\n[AIn_002]\r\nMaxLimit=3\r\nMinLimit=0,5x\r\n");
  platform.openChoices.push_back({ConfigPath()});
  EXPECT_FALSE(DispatchCommand(platform, [&] { ActConfigOpen(core); }));
  EXPECT_EQ(platform.errorBoxes,
            std::vector<std::string>{"'0,5x' n'est pas une valeur en virgule flottante correcte"});
  // The plug-in could have been loaded from the program folder, so this shows that the numbers are
  // checked before the library is opened.
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(model.Inputs, inputs);
  EXPECT_EQ(model.Groups, groups);
  EXPECT_EQ(core.documents.ConfigFileName, "ancienne.hwc");
  EXPECT_TRUE(core.documents.ConfigModified);
  EXPECT_EQ(core.series[64].Count(), 1u);  // the chart steps did not run
  ExpectProgressAndCursorGone(platform);

  // A file that is not there: its own error, nothing changed either.
  platform.errorBoxes.clear();
  // LoadInputConfig is called directly, without the dialog, so the error comes from opening the
  // file itself.
  EXPECT_FALSE(DispatchCommand(platform, [&] { LoadInputConfig(core, files.PathOf("absent.hwc")); }));
  EXPECT_EQ(platform.errorBoxes, std::vector<std::string>{"Impossible d'ouvrir le fichier " + files.PathOf("absent.hwc")});
  EXPECT_EQ(core.documents.ConfigFileName, "ancienne.hwc");
  ExpectProgressAndCursorGone(platform);
}

// New is run twice on the same edited table, first answered with Cancel and then with No, so the
// second run starts from the state the first had to leave alone.
TEST_F(ConfigInProgramFolder, NewGoesBackToThePluginDefaults) {
  Start(true);
  ChannelTable& model = core.channels;
  // The content is not a configuration, so any save would change these bytes.
  WriteConfig("gard\xE9");
  core.documents.ConfigFileName = ConfigPath();
  core.documents.ConfigModified = true;
  model.Inputs[0].Caption = "Pression";
  model.Inputs[0].MinLimit = 2.0;
  model.Inputs[0].CountBeforeAlarm = 9;
  model.Inputs[3].LineColor = 1;
  model.Inputs[7].InputEnabled = 1;
  model.Inputs[80].NominalStateIsOn = 1;
  model.Groups[4].Caption = "Portes";
  const auto before = model.Inputs;

  // Cancel: nothing changes.
  platform.answers = {Answer::Cancel};
  // Cancel leaves the command by an exception, which the dispatcher turns into false. The empty
  // errorBoxes at the end of the test shows that no error is displayed for it.
  EXPECT_FALSE(DispatchCommand(platform, [&] { ActConfigNew(core); }));
  EXPECT_EQ(model.Inputs, before);
  EXPECT_EQ(core.documents.ConfigFileName, ConfigPath());
  EXPECT_EQ(platform.questions, std::vector<std::string>{kQuestion + " dans\r" + ConfigPath() + " ?"});

  platform.answers = {Answer::No};
  ActConfigNew(core);
  EXPECT_EQ(ReadBytes(ConfigPath()), "gard\xE9");  // No saves nothing
  EXPECT_EQ(core.documents.ConfigFileName, "");
  EXPECT_FALSE(core.documents.ConfigModified);
  EXPECT_EQ(model.Groups[4].Caption, "Groupe_D1");
  // The sample covers the edited inputs and both sides of each limit: the simulation enables five
  // inputs of each kind, so 4 and 68 are the last enabled ones, 5 and 69 the first disabled.
  for (int c : {0, 3, 4, 5, 7, 64, 68, 69, 80}) {
    const TInput& input = model.Inputs[static_cast<std::size_t>(c)];
    const bool enabled = c <= 4 || (c >= 64 && c <= 68);
    EXPECT_EQ(input.InputEnabled, enabled ? 1 : 0) << c;
    EXPECT_EQ(input.LineColor, DefaultLineColor(c)) << c;
    EXPECT_EQ(input.MinLimit, 0.0) << c;
    EXPECT_EQ(input.CountBeforeAlarm, 0) << c;
    EXPECT_EQ(input.NominalStateIsOn, 0) << c;
    EXPECT_EQ(input.StartAlarmEnabled, 1) << c;
    EXPECT_EQ(core.series[c].Visible, enabled) << c;
    if (enabled) {
      EXPECT_EQ(core.series[c].Title, input.Caption) << c;
    }
  }
  EXPECT_EQ(model.Inputs[0].Caption, "Simul. Entr\xE9" "e anal. #001");
  // The number restarts for the digital inputs: 80 - 64 + 1 = 17.
  EXPECT_EQ(model.Inputs[80].Caption, "Simul. Entr\xE9" "e num. #017");
  // One question for each run of New.
  EXPECT_EQ(platform.questions.size(), 2u);
  EXPECT_TRUE(platform.errorBoxes.empty());
}

TEST_F(ConfigInProgramFolder, NewWithoutAPluginGivesTheStartUpTable) {
  Start(false);
  // Both flags are set opposite to the start-up table, in which input 0 is off and input 64 is on,
  // so New has to change each of them.
  core.channels.Inputs[0].InputEnabled = 1;
  core.channels.Inputs[64].InputEnabled = 0;
  ActConfigNew(core);
  EXPECT_EQ(core.channels.Inputs[0].InputEnabled, 0);
  EXPECT_EQ(core.channels.Inputs[64].InputEnabled, 1);
  EXPECT_EQ(core.channels.Inputs[64].Caption, "Entr\xE9" "e_D1");
  EXPECT_EQ(core.channels.Inputs[64].LineColor, 255u);
  EXPECT_TRUE(platform.messages.empty());
}

// --- Under a scripted plug-in of 4 analog and 4 digital inputs, with an empty program folder ---

struct ScriptedRig : EngineRig {
  // The program folder becomes the rig's own, which holds no library, so a plug-in named by a file
  // is not found and the scripted one stays. The full scale of 2.5 differs from the 10.0 written
  // to the test file, which shows where a value came from.
  ScriptedRig() {
    core.paths.ProgramDir = folder.Path();
    core.host.ActivePlugin.CANFullScale = 2.5;
  }
  std::string Path(const std::string& name = "essai.hwc") const { return files.PathOf(name); }
  TempFolder files{"velnoris_hwc"};
};

// The file enables all the channels, but the plug-in has 0 to 3 and 64 to 67. Inputs within that
// capacity take the file's values; the others are switched off and otherwise left alone.
TEST(ConfigCommands, AFileOfMoreInputsThanThePluginHas) {
  ScriptedRig rig;
  InputConfigContent content;
  content.PluginFileName = "C:\\Acquisition\\_Simulation.hwl";  // not in the program folder
  // Tells the writer which input sections to put in the file, so that one can be left out.
  std::array<bool, kChannelCount> written{};
  for (int c = 0; c < kChannelCount; ++c) {
    TInput& input = content.Inputs[static_cast<std::size_t>(c)];
    input.Caption = "Fichier " + std::to_string(c);
    input.InputEnabled = 1;
    input.MinLimit = 1.0;
    input.CANFullScale = 10.0;
    input.LineColor = 0x123456;
    written[static_cast<std::size_t>(c)] = c != 2;  // AIn_002: no section at all
  }
  WriteInputConfigFile(rig.Path(), '.', content, written);

  ChannelTable& model = rig.core.channels;
  // One input within the capacity and two beyond it, with values the file does not hold, so kept
  // and replaced fields can be told apart.
  for (int c : {0, 10, 70}) {
    TInput& input = model.Inputs[static_cast<std::size_t>(c)];
    input.InputEnabled = 1;
    input.MinLimit = 7.0;
    input.LineColor = 0xABCDEF;
    input.ActualValue = 3.0;
    input.ReservedFlag = 1;
  }
  LoadInputConfig(rig.core, rig.Path());
  EXPECT_EQ(rig.core.host.ActivePlugin.Handle, rig.plugin);  // the scripted plug-in stays

  const TInput& first = model.Inputs[0];
  EXPECT_EQ(first.Caption, "Fichier 0");
  EXPECT_EQ(first.MinLimit, 1.0);
  EXPECT_EQ(first.LineColor, 0x123456u);
  // The measured value and the reserved flag are reset as well, so a loaded input keeps nothing of
  // its earlier state.
  EXPECT_EQ(first.ActualValue, 0.0);
  EXPECT_EQ(first.ReservedFlag, 0);
  const TInput& missing = model.Inputs[2];
  EXPECT_EQ(missing.Caption, "AIn_002");
  // An input without a section counts as enabled, with its section name as caption.
  EXPECT_EQ(missing.InputEnabled, 1);
  EXPECT_EQ(missing.CANFullScale, 2.5);  // the plug-in's full scale
  EXPECT_EQ(missing.LineColor, 0x80000000u);
  EXPECT_EQ(model.Inputs[67].Caption, "Fichier 67");
  // Beyond the capacities: disabled, default caption, everything else as it was.
  for (int c : {10, 70}) {
    const TInput& input = model.Inputs[static_cast<std::size_t>(c)];
    // The file says 1 here; the plug-in's capacity overrides it.
    EXPECT_EQ(input.InputEnabled, 0) << c;
    EXPECT_EQ(input.MinLimit, 7.0) << c;
    EXPECT_EQ(input.LineColor, 0xABCDEFu) << c;
    EXPECT_EQ(input.ActualValue, 3.0) << c;
    EXPECT_EQ(input.ReservedFlag, 1) << c;
  }
  EXPECT_EQ(model.Inputs[10].Caption, "Entr\xE9" "e_A11");
  // 70 - 64 + 1 = 7, as the digital captions count from 1.
  EXPECT_EQ(model.Inputs[70].Caption, "Entr\xE9" "e_D7");
}

// Three saves in a row: one without a file name, one to the file that the first created, and one
// through Save As with no scripted choice left, which the dialog takes as cancelled.
TEST(ConfigCommands, SaveWritesTheActiveInputsAndAsksForANameOnlyWhenNeeded) {
  ScriptedRig rig;
  ChannelTable& model = rig.core.channels;
  rig.core.documents.ConfigModified = true;
  rig.platform.saveChoices.push_back(rig.Path());
  ActConfigSave(rig.core);  // no file name yet: the dialog
  ASSERT_EQ(rig.platform.saveRequests.size(), 1u);
  EXPECT_EQ(rig.platform.saveRequests[0].filter, kConfigFileFilter);
  EXPECT_EQ(rig.platform.saveRequests[0].defaultExtension, "hwc");
  EXPECT_EQ(rig.core.documents.ConfigFileName, rig.Path());
  EXPECT_FALSE(rig.core.documents.ConfigModified);
  std::string text = ReadBytes(rig.Path());
  // With four inputs of each kind, 003 is the last section written and 004 must be absent.
  for (const char* present : {"[AIn_003]", "[DIn_003]", "PortCOMToUse=1016"}) {
    EXPECT_NE(text.find(present), std::string::npos) << present;
  }
  for (const char* absent : {"[AIn_004]", "[DIn_004]", "ActualState"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }

  // The file exists now: Save writes there again without a dialog.
  model.Inputs[1].MaxLimit = 9.75;
  rig.core.documents.ConfigModified = true;
  ActConfigSave(rig.core);
  EXPECT_EQ(rig.platform.saveRequests.size(), 1u);
  // Reading the file back proves that the second save reached the disk, as the unchanged dialog
  // count alone would not.
  EXPECT_EQ(ReadInputConfigFile(rig.Path(), '.').Inputs[1].MaxLimit, 9.75);
  EXPECT_FALSE(rig.core.documents.ConfigModified);

  // Save As cancelled: nothing.
  ActConfigSaveAs(rig.core);
  // The count rises, so the dialog was shown and the name below stayed because it was cancelled.
  EXPECT_EQ(rig.platform.saveRequests.size(), 2u);
  EXPECT_EQ(rig.core.documents.ConfigFileName, rig.Path());
  ExpectProgressAndCursorGone(rig.platform);
}

// The new name and the cleared modified flag must be set after a successful write, not before it.
// Otherwise a failed save would make the user's changes look saved.
TEST(ConfigCommands, AFailedSaveKeepsTheFileStateAndHidesTheProgress) {
  ScriptedRig rig;
  rig.core.documents.ConfigFileName = "avant.hwc";
  rig.core.documents.ConfigModified = true;
  const std::string target = rig.Path("dossier.hwc");
  fs::create_directory(target);  // a folder where the file should go
  rig.platform.saveChoices.push_back(target);
  EXPECT_FALSE(DispatchCommand(rig.platform, [&] { ActConfigSaveAs(rig.core); }));
  EXPECT_EQ(rig.platform.errorBoxes, std::vector<std::string>{"Impossible d'\xE9" "crire dans " + target});
  EXPECT_EQ(rig.core.documents.ConfigFileName, "avant.hwc");
  EXPECT_TRUE(rig.core.documents.ConfigModified);
  // The failed save must not have removed or replaced what stood at the target.
  EXPECT_TRUE(fs::is_directory(target));
  ExpectProgressAndCursorGone(rig.platform);
}

// --- The question about a modified configuration ---

struct AskCase {
  const char* name;
  bool fileExists;           // ConfigFileName names an existing file
  Answer answer;
  bool dialogGivesName;      // the save-as dialog, when shown, confirms a name
  // False for Cancel alone; a cancelled save dialog does not hold up the closing.
  bool closes;               // AskSaveConfigBeforeClose
  bool savedToCurrent, savedToChosen;
  // How many save dialogs the case should open.
  std::size_t dialogs;
};

// Each case runs through both entry points, which treat Cancel differently: the one for closing
// returns false, while the one for commands throws SilentAbort so that the calling command stops.
// Each run gets a new rig, so no answers or files carry over.
TEST(ConfigCommands, TheQuestionAndItsThreeAnswers) {
  using A = Answer;
  const std::vector<AskCase> cases = {
      {"yes, file exists: saved there", true, A::Yes, false, true, true, false, 0},
      {"yes, no file: save as", false, A::Yes, true, true, false, true, 1},
      {"yes, no file, dialog cancelled: closing goes on", false, A::Yes, false, true, false, false, 1},
      {"no", true, A::No, false, true, false, false, 0},
      {"cancel", true, A::Cancel, false, false, false, false, 0},
  };
  for (const AskCase& c : cases) {
    for (bool beforeClose : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (beforeClose ? " (closing)" : " (command)"));
      ScriptedRig rig;
      const std::string current = rig.Path("actuelle.hwc");
      const std::string chosen = rig.Path("choisie.hwc");
      rig.core.documents.ConfigFileName = current;
      // The file is created empty, so any content found in it later must come from a save.
      if (c.fileExists) WriteBytes(current, "");
      rig.core.documents.ConfigModified = true;
      rig.platform.answers = {c.answer};
      if (c.dialogGivesName) rig.platform.saveChoices.push_back(chosen);

      if (beforeClose) {
        EXPECT_EQ(AskSaveConfigBeforeClose(rig.core), c.closes);
      } else if (c.answer == A::Cancel) {
        EXPECT_THROW(AskSaveConfig(rig.core), SilentAbort);
      } else {
        EXPECT_EQ(AskSaveConfig(rig.core), c.answer);
      }
      EXPECT_EQ(rig.platform.questions,
                std::vector<std::string>{kQuestion + (c.fileExists ? " dans\r" + current : "") + " ?"});
      EXPECT_EQ(rig.platform.saveRequests.size(), c.dialogs);
      EXPECT_EQ(!ReadBytes(current).empty(), c.savedToCurrent);
      EXPECT_EQ(fs::exists(chosen), c.savedToChosen);
      // The flag is cleared by a real save and by nothing else: after No, or after a cancelled
      // dialog, the changes still count as unsaved.
      EXPECT_EQ(rig.core.documents.ConfigModified, !(c.savedToCurrent || c.savedToChosen));
    }
  }
}

// Both the configuration and the data are modified, so two questions are due, and the order shows
// in which one comes first and whether Cancel holds back the second.
TEST(ConfigCommands, ClosingAsksAboutTheConfigurationFirst) {
  for (Answer configAnswer : {Answer::Cancel, Answer::Yes}) {
    ScriptedRig rig;
    rig.core.documents.ConfigModified = true;
    rig.core.documents.DataModified = true;
    rig.platform.answers = {configAnswer, Answer::No};  // Yes then a cancelled save dialog
    // The configuration question is handed in as a callback; QueryClose adds the one about the
    // data.
    const bool closes = QueryClose(rig.core, [&] { return AskSaveConfigBeforeClose(rig.core); });
    EXPECT_EQ(closes, configAnswer != Answer::Cancel);
    // Cancel at the first question asks nothing more.
    EXPECT_EQ(rig.platform.questions.size(), configAnswer == Answer::Cancel ? 1u : 2u);
    // rfind from position 0 tests for a prefix, which leaves the ending of the question open.
    EXPECT_EQ(rig.platform.questions.front().rfind(kQuestion, 0), 0u);
  }
}

}  // namespace
}  // namespace velnoris
