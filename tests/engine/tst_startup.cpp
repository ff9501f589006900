// The start-up order without windows and the closing step, in a program folder of the test's.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/file_layout.h"
#include "common/paths.h"
#include "engine/core.h"
#include "engine/startup.h"
#include "files/app_settings.h"
#include "host/plugin_isolation.h"
#include "host/plugin_registry.h"
#include "tests/engine/support/engine_rig.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

using test_support::FakeClock;
using test_support::FakePlatform;
using test_support::TempFolder;

const std::string kLoadFailed = "Le chargement du plugin a \xE9" "chou\xE9.";

using test_support::ReadBytes;

class StartUp : public ::testing::Test {
 protected:
  // A program folder as a build leaves it: the helper of isolated plug-ins beside the program,
  // and the marker of the portable layout.
  StartUp() {
    std::filesystem::copy_file(VELNORIS_BIN_DIR "/velnoris-hwl-host", folder.Path() + "velnoris-hwl-host");
    std::ofstream(folder.Path() + kPortableMarkerName);
  }
  std::string ProgramFile() const { return folder.Path() + "velnoris"; }
  void WriteSettings(const std::string& text) {
    std::ofstream(folder.Path() + "velnoris.ini", std::ios::binary) << text;
  }
  void CopyPlugin(const std::string& from) {
    std::filesystem::copy_file(from, folder.Path() + ExtractFileName(from));
  }
  TempFolder folder;
  FakePlatform platform;
  FakeClock clock;
  Core core{platform, clock, '.'};
};

TEST(ProgramPaths, FollowTheLayout) {
  FileLayout layout;
  layout.libraryDir = "/usr/lib/velnoris/";
  layout.settingsFile = "/home/u/.config/velnoris/velnoris.ini";
  layout.recordsDir = "/home/u/.local/share/velnoris/Records/";
  ProgramPaths paths;
  DeriveProgramPaths(paths, layout);
  EXPECT_EQ(paths.ProgramDir, layout.libraryDir);
  EXPECT_EQ(paths.SettingsFile, layout.settingsFile);
  EXPECT_EQ(paths.RecordsDir, layout.recordsDir);
}

TEST_F(StartUp, ActivatesTheSavedPluginFromTheProgramFolder) {
  CopyPlugin(VELNORIS_BIN_DIR "/_Simulation.hwl");
  // Saved on another machine: only the file name counts, letter case ignored.
  WriteSettings("[HWInterface]\r\nPluginFileName=C:\\Acquisition\\_SIMULATION.HWL\r\n"
                "[Capture]\r\nCaptureInterval=20\r\n");
  core.documents.ConfigFileName = "old.hwc";
  core.documents.ConfigModified = true;
  RunStartUp(core, ProgramFile());

  const ChannelTable& model = core.channels;
  EXPECT_TRUE(DirectoryExists(core.paths.RecordsDir));
  EXPECT_EQ(core.documents.ConfigFileName, "");
  EXPECT_FALSE(core.documents.ConfigModified);
  EXPECT_EQ(core.settings.CaptureInterval, 20);
  const TPlugin& plugin = core.host.ActivePlugin;
  ASSERT_TRUE(plugin.Loaded);
  EXPECT_EQ(ExtractFilePath(plugin.PluginFileName), folder.Path());
  EXPECT_EQ(plugin.AnalogCapacity, 64);
  EXPECT_EQ(plugin.DigitalCapacity, 64);
  EXPECT_FALSE(core.host.PluginList.empty());
  // Channel defaults of the plug-in, and series that show them.
  EXPECT_EQ(model.Inputs[0].InputEnabled, 1);
  EXPECT_EQ(model.Inputs[0].LineColor, 0x00FF00u);
  EXPECT_EQ(model.Inputs[5].InputEnabled, 0);
  EXPECT_TRUE(core.series[0].Visible);
  EXPECT_FALSE(core.series[5].Visible);
  EXPECT_EQ(core.series[0].Title, model.Inputs[0].Caption);
  // Panels and the commands of the idle state.
  EXPECT_EQ(core.statusPanels[1], ExtractFileNameWithoutExt(plugin.PluginFileName));
  EXPECT_EQ(core.statusPanels[3], "Alarmes : 0 (0)");
  EXPECT_EQ(core.statusPanels[4], "");
  EXPECT_EQ(core.statusPanels[5], "En attente (Start = F9)...");
  ASSERT_FALSE(platform.actionStates.empty());
  EXPECT_FALSE(platform.actionStates.front());
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(platform.errorBoxes.empty());
}

TEST_F(StartUp, WithoutAChosenPluginTheProgramStillStarts) {
  WriteSettings("[HWInterface]\r\nPluginFileName=\r\n");
  RunStartUp(core, ProgramFile());
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(platform.messages, std::vector<std::string>{kLoadFailed});
  EXPECT_TRUE(platform.errorBoxes.empty());
  EXPECT_EQ(core.statusPanels[1], "");
  EXPECT_EQ(core.statusPanels[5], "En attente (Start = F9)...");
  EXPECT_EQ(core.settings.CaptureInterval, 100);
  // Channel defaults without a plug-in: D1 to D4 enabled, nothing active.
  EXPECT_EQ(core.channels.Inputs[64].InputEnabled, 1);
  EXPECT_EQ(core.channels.Inputs[0].Caption, "Entr\xE9" "e_A1");
  EXPECT_FALSE(core.series[64].Visible);

  RunClosingStep(core);
  const std::string written = ReadBytes(folder.Path() + "velnoris.ini");
  EXPECT_TRUE(std::regex_search(written, std::regex("(^|\n)PluginFileName=\r?\n"))) << written;
  EXPECT_NE(written.find("CaptureInterval=100"), std::string::npos) << written;
}

// The first start (no settings file) chooses the simulation plug-in, so a capture can start at
// once; the closing step keeps that choice. A settings file of the user's is never overruled.
TEST_F(StartUp, AFirstStartChoosesTheSimulationPlugin) {
  CopyPlugin(VELNORIS_BIN_DIR "/_Simulation.hwl");
  RunStartUp(core, ProgramFile());
  ASSERT_TRUE(core.host.ActivePlugin.Loaded) << (platform.messages.empty() ? "" : platform.messages[0]);
  EXPECT_EQ(ExtractFileName(core.host.ActivePlugin.PluginFileName), "_Simulation.hwl");
  EXPECT_EQ(core.statusPanels[1], "_Simulation");
  EXPECT_TRUE(platform.messages.empty());
  RunClosingStep(core);
  EXPECT_NE(ReadBytes(folder.Path() + "velnoris.ini").find("_Simulation.hwl"), std::string::npos);

  FakePlatform second;
  Core again(second, clock, '.');
  WriteSettings("[Capture]\r\nCaptureInterval=40\r\n");
  RunStartUp(again, ProgramFile());
  EXPECT_FALSE(again.host.ActivePlugin.Loaded);
}

TEST_F(StartUp, AnActivationEndingInAnErrorIsReportedAndStartUpGoesOn) {
  CopyPlugin(VELNORIS_ENGINE_TEST_PLUGIN_DIR "/Unlabelled.hwl");
  WriteSettings("[HWInterface]\nPluginFileName=Unlabelled.hwl\n");
  RunStartUp(core, ProgramFile());
  ASSERT_EQ(platform.errorBoxes.size(), 1u);
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages.back().rfind("La fonction de test interne du plugin a \xE9" "chou\xE9" "e.", 0), 0u)
      << platform.messages.back();
  // The library stays loaded with its capacities and start-up carried on to its end.
  EXPECT_EQ(core.host.ActivePlugin.AnalogCapacity, 2);
  EXPECT_EQ(core.statusPanels[5], "En attente (Start = F9)...");
}

// A plug-in that faults while it is activated at start-up is reported with the helper's own
// reason and the way to load it again: not "erreur générée par Windows" followed by "GetInputsLabel
// n'est pas appelée" (a hang in InitHard), nor "Aucun plugin n'est actuellement chargé" (a write
// past a buffer during the scan and the activation).
TEST_F(StartUp, APluginFaultAtActivationIsToldWithItsReasonAndHowToReload) {
  struct Case {
    const char* plugin;
    const char* reason;
  };
  const Case cases[] = {
      {"HangInitHard", "la fonction InitHard n'a pas r\xE9pondu en 300 ms"},
      {"OverrunShortDesc", "GetShortDesc : il a \xE9" "crit au-del\xE0 du tampon"},
  };
  IsolationOptions quick = CurrentIsolationOptions();
  const IsolationOptions saved = quick;
  quick.hardwareTimeoutMs = 300;
  SetIsolationOptions(quick);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    TempFolder program;
    std::filesystem::copy_file(VELNORIS_BIN_DIR "/velnoris-hwl-host", program.Path() + "velnoris-hwl-host");
    const std::string file = std::string(c.plugin) + ".hwl";
    std::filesystem::copy_file(VELNORIS_HOSTILE_PLUGIN_DIR "/" + file, program.Path() + file);
    std::ofstream(program.Path() + "velnoris.ini", std::ios::binary) << "[HWInterface]\nPluginFileName=" + file + "\n";
    FakePlatform shown;
    Core started(shown, clock, '.');
    RunStartUp(started, program.Path() + "velnoris");
    std::vector<std::string> told = shown.messages;
    told.insert(told.end(), shown.errorBoxes.begin(), shown.errorBoxes.end());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(c.reason), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(kPluginReloadHint), std::string::npos) << told[0];
    for (const char* hidden : {"Windows", "GetInputsLabel", "Aucun plugin"})
      EXPECT_EQ(told[0].find(hidden), std::string::npos) << told[0];
    EXPECT_EQ(started.statusPanels[5], "En attente (Start = F9)...");
  }
  SetIsolationOptions(saved);
}

TEST_F(StartUp, ARecordsFolderThatCannotBeCreatedIsReportedAndStartUpGoesOn) {
  std::ofstream(folder.Path() + "Records").put('x');  // a file where the folder should be
  WriteSettings("[Capture]\nCaptureInterval=33\n");
  RunStartUp(core, ProgramFile());
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages.front(),
            "Impossible de cr\xE9" "er le r\xE9" "pertoire \"" + folder.Path() + "Records\"");
  EXPECT_EQ(core.settings.CaptureInterval, 33);
  EXPECT_EQ(core.statusPanels[3], "Alarmes : 0 (0)");
}

TEST_F(StartUp, ClosingWritesTheSettingsAndKeepsUnknownSections) {
  CopyPlugin(VELNORIS_BIN_DIR "/_Simulation.hwl");
  WriteSettings("[Mine]\nKey=kept\n[HWInterface]\nPluginFileName=_Simulation.hwl\n");
  RunStartUp(core, ProgramFile());
  core.settings.CaptureInterval = 250;
  RunClosingStep(core);

  FakePlatform otherPlatform;
  Core other(otherPlatform, clock, '.');
  ReadAppSettings(folder.Path() + "velnoris.ini", other.decimalSeparator, other.settings, other.host.ActivePlugin.PluginFileName);
  EXPECT_EQ(other.settings.CaptureInterval, 250);
  EXPECT_EQ(other.host.ActivePlugin.PluginFileName, core.host.ActivePlugin.PluginFileName);
  EXPECT_NE(ReadBytes(folder.Path() + "velnoris.ini").find("Key=kept"), std::string::npos);
}

}  // namespace
}  // namespace velnoris

namespace velnoris {
namespace {

// A write interrupted by a crash or a kill leaves its temporary file; the next start removes
// those of writers that are gone, in the program folder and the records folder, and nothing else.
TEST_F(StartUp, StaleTemporaryFilesOfDeadWritersAreRemoved) {
  std::filesystem::create_directories(folder.Path() + "Records");
  // A process id that no process has: one of a child that has ended and been reaped.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  const std::string own = std::to_string(::getpid());
  const std::vector<std::string> stale = {folder.Path() + ".velnoris.ini." + dead + ".aB3xYz",
                                          folder.Path() + "Records/.05_03_2024_0001.dat." + dead + ".Qw12Er"};
  const std::vector<std::string> kept = {folder.Path() + ".velnoris.ini." + own + ".aB3xYz",
                                         folder.Path() + "Records/notes.dat." + dead + ".Qw12Er"};
  for (const auto& path : stale) std::ofstream(path) << "partial";
  for (const auto& path : kept) std::ofstream(path) << "mine";
  RunStartUp(core, ProgramFile());
  for (const auto& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const auto& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

}  // namespace
}  // namespace velnoris
