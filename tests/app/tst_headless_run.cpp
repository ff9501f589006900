// The headless program end to end: a copy of the built program folder in a temporary folder,
// a capture through the real plug-ins, the status lines, the settings written at the end and
// the record files read back.
#include <signal.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/number_format.h"
#include "common/paths.h"
#include "engine/core.h"
#include "files/data_file.h"
#include "tests/app/process_runner.h"
#include "tests/engine/support/engine_rig.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "engine/data_files.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using test_support::ProcessRequest;
using test_support::ProcessResult;
using test_support::RunProcess;
using test_support::TempFolder;

using test_support::ReadBytes;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Short windows so that a two-second capture writes several record files.
constexpr const char* kCaptureSettings =
    "[Capture]\nCaptureInterval=20\nChartInsertMarkerOnStartCapture=0\n"
    "[Chart]\nChartMaxPoints=20\nChartMaxPointsBeforeFirstAlarm=5\nChartMaxPointsAfterLastAlarm=5\n";
constexpr std::size_t kPointsPerFullWindow = 21;  // a + 1

// "[p0] [p1] [p2] [p3] [p4] [p5]" with the texts the panels can hold.
const std::regex kStatusLine(
    R"(^\[( {0,3}>)?\] \[([^\]]*)\] \[([^\]]*)\] \[Alarmes : -?\d+ \(\d+\)\] \[(Enr\. - \d+)?\] )"
    R"(\[(Acquisition en cours \(Stop = F10\)\.\.\.|En attente \(Start = F9\)\.\.\.)\]$)");

class Headless : public ::testing::Test {
 protected:
  Headless() {
    fs::copy_file(VELNORIS_BIN_DIR "/velnoris", Program());
    fs::copy_file(VELNORIS_BIN_DIR "/velnoris-hwl-host", folder.Path() + "velnoris-hwl-host");
    fs::permissions(Program(), fs::perms::owner_all, fs::perm_options::add);
    std::ofstream(folder.Path() + "portable");  // the build folder's layout
  }
  std::string Program() const { return folder.Path() + "velnoris"; }
  std::string Settings() const { return folder.Path() + "velnoris.ini"; }
  void AddPlugin(const std::string& name) {
    fs::copy_file(std::string(VELNORIS_BIN_DIR "/") + name, folder.Path() + name);
  }
  void WriteSettings(const std::string& text) { std::ofstream(Settings(), std::ios::binary) << text; }
  ProcessResult Run(std::vector<std::string> args, ProcessRequest request = {}) {
    request.program = Program();
    request.args = std::move(args);
    request.unsetEnv.push_back("DISPLAY");
    request.unsetEnv.push_back("WAYLAND_DISPLAY");
    ProcessResult result = RunProcess(request);
    EXPECT_FALSE(result.timedOut) << "still running after " << request.deadlineMs << " ms, killed";
    return result;
  }
  std::vector<std::string> RecordFiles() const {
    std::vector<std::string> files;
    if (!fs::exists(folder.Path() + "Records")) return files;
    for (const auto& e : fs::directory_iterator(folder.Path() + "Records")) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }
  // Every status line parses; at least one shows the capture running; the last one shows idle.
  static void ExpectStatusLines(const std::string& out, const std::string& pluginPanel) {
    const auto lines = Lines(out);
    ASSERT_GE(lines.size(), 2u) << out;
    int running = 0;
    for (const auto& line : lines) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, kStatusLine)) << line;
      EXPECT_EQ(m[2].str(), pluginPanel) << line;
      if (line.find("Acquisition en cours") != std::string::npos) ++running;
    }
    EXPECT_GE(running, 1) << out;
    EXPECT_NE(lines.back().find("En attente (Start = F9)..."), std::string::npos) << lines.back();
    EXPECT_EQ(lines.back().rfind("[] ", 0), 0u) << lines.back();
  }
  TempFolder folder;
};

struct RecordContent {
  std::vector<std::size_t> pointsPerSeries;  // of the shown series, by channel
  std::size_t dataLines = 0;
  std::vector<double> channelValues[2];      // channels 0 and 1
};

// Reads a record file back as the Open command does, and counts its data lines on the side.
RecordContent ReadRecord(const std::string& path) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  Core core(platform, clock, '.');
  // As in the program that wrote it: a plug-in of 64 + 64 inputs makes every channel active.
  core.host.ActivePlugin.AnalogCapacity = 64;
  core.host.ActivePlugin.DigitalCapacity = 64;
  ReadDataFile(core, path, true);
  RecordContent content;
  for (int c = 0; c < kChannelCount; ++c) {
    if (core.series[c].Visible) content.pointsPerSeries.push_back(core.series[c].Count());
  }
  std::istringstream in(ReadBytes(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    DataLine data;
    if (!ParseDataLine(line, '.', data)) continue;
    ++content.dataLines;
    if (data.channel == 0 || data.channel == 1) content.channelValues[data.channel].push_back(data.value);
  }
  return content;
}

std::size_t Sum(const std::vector<std::size_t>& v) {
  std::size_t s = 0;
  for (auto n : v) s += n;
  return s;
}

void ExpectRecordsReadBack(const std::vector<std::string>& files) {
  ASSERT_GE(files.size(), 3u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const RecordContent r = ReadRecord(files[i]);
    // The default inputs of a plug-in with 64 + 64 inputs: A1-A5 and D1-D5.
    ASSERT_EQ(r.pointsPerSeries.size(), 10u) << files[i];
    EXPECT_EQ(Sum(r.pointsPerSeries), r.dataLines) << files[i];
    for (std::size_t n : r.pointsPerSeries) {
      EXPECT_EQ(n, r.pointsPerSeries.front()) << files[i];
      EXPECT_LE(n, kPointsPerFullWindow) << files[i];
    }
    // Between the first window (fewer points exist yet) and the one the stop writes, every
    // window is complete.
    if (i > 0 && i + 1 < files.size()) {
      EXPECT_EQ(r.pointsPerSeries.front(), kPointsPerFullWindow) << files[i];
    }
  }
}

TEST_F(Headless, CaptureOfTwoSecondsWritesRecordsAndTheSettings) {
  AddPlugin("_Simulation.hwl");
  WriteSettings(std::string("[HWInterface]\nPluginFileName=_Simulation.hwl\n") + kCaptureSettings);
  const ProcessResult r = Run({"--headless", "--seconds", "2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ExpectStatusLines(r.out, "_Simulation");
  const std::string settings = ReadBytes(Settings());
  EXPECT_NE(settings.find("PluginFileName=" + folder.Path() + "_Simulation.hwl"), std::string::npos) << settings;
  EXPECT_NE(settings.find("ShowMsgNTDriver=1"), std::string::npos) << settings;
  EXPECT_NE(settings.find("CaptureInterval=20"), std::string::npos) << settings;
  ExpectRecordsReadBack(RecordFiles());
}

// The headless capture honours the log settings: every sample of the shown inputs in Logs/
// beside Records/, each record's samples a run of the log's.
TEST_F(Headless, ContinuousLogHoldsEverySampleOfTheRecords) {
  AddPlugin("_Simulation.hwl");
  WriteSettings(std::string("[HWInterface]\nPluginFileName=_Simulation.hwl\n") + kCaptureSettings +
                "[Logging]\nContinuous=1\nRollEvery=day\n");
  const ProcessResult r = Run({"--headless", "--seconds", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> logs;
  for (const auto& e : fs::directory_iterator(folder.Path() + "Logs")) logs.push_back(e.path().string());
  ASSERT_EQ(logs.size(), 1u);
  const RecordContent log = ReadRecord(logs[0]);
  ASSERT_EQ(log.pointsPerSeries.size(), 10u);
  for (std::size_t n : log.pointsPerSeries) EXPECT_EQ(n, log.pointsPerSeries.front());
  EXPECT_EQ(Sum(log.pointsPerSeries), log.dataLines);
  const std::vector<std::string> records = RecordFiles();
  ASSERT_FALSE(records.empty());
  for (const std::string& record : records) {
    const std::vector<double>& part = ReadRecord(record).channelValues[0];
    const std::vector<double>& all = log.channelValues[0];
    ASSERT_FALSE(part.empty());
    EXPECT_NE(std::search(all.begin(), all.end(), part.begin(), part.end()), all.end()) << record;
  }
}

TEST_F(Headless, SigintStopsTheCaptureCleanly) {
  AddPlugin("_Simulation.hwl");
  WriteSettings(std::string("[HWInterface]\nPluginFileName=_Simulation.hwl\n") + kCaptureSettings);
  ProcessRequest request;
  request.whenOutContains = "Acquisition en cours";
  request.action = [](pid_t pid) { ::kill(pid, SIGINT); };
  const ProcessResult r = Run({"--headless"}, request);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectStatusLines(r.out, "_Simulation");
  EXPECT_NE(ReadBytes(Settings()).find("[Capture]"), std::string::npos);
  // The first window opens at the first tick and the capture ran for more than a second: at
  // least one record, and the stop wrote the one still open.
  EXPECT_FALSE(RecordFiles().empty());
}

// A window of 1000 ticks at 20 ms closes by itself only after 20 s: the record file of a capture
// stopped after about a second is the open window, written by the stop.
TEST_F(Headless, StopSignalsWriteTheOpenRecordWindowAndTheSettings) {
  // SIGHUP: a closed terminal or a dropped remote session.
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signo));
    fs::remove_all(folder.Path() + "Records");
    fs::remove(Settings());
    AddPlugin("_Simulation.hwl");
    WriteSettings("[HWInterface]\nPluginFileName=_Simulation.hwl\n"
                  "[Capture]\nCaptureInterval=20\nChartInsertMarkerOnStartCapture=0\n"
                  "[Chart]\nChartMaxPoints=1000\nChartMaxPointsBeforeFirstAlarm=0\n"
                  "ChartMaxPointsAfterLastAlarm=0\n");
    ProcessRequest request;
    request.whenOutContains = "Acquisition en cours";
    request.action = [signo](pid_t pid) { ::kill(pid, signo); };
    const ProcessResult r = Run({"--headless"}, request);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The last status line shows the window closed.
    ASSERT_FALSE(Lines(r.out).empty());
    EXPECT_NE(Lines(r.out).back().find("[] [En attente"), std::string::npos) << r.out;
    // A signal dispatched before the read of a tick (not in its wait) lets that tick open one
    // more window after the stop wrote the first; the loop's end writes it: then two files.
    const auto files = RecordFiles();
    ASSERT_GE(files.size(), 1u);
    ASSERT_LE(files.size(), 2u);
    const RecordContent content = ReadRecord(files.back());
    ASSERT_FALSE(content.pointsPerSeries.empty());
    // About a second of 20 ms ticks, all in the file: well past any window of the defaults.
    EXPECT_GE(content.pointsPerSeries.front(), 30u);
    EXPECT_NE(ReadBytes(Settings()).find("ChartMaxPoints=1000"), std::string::npos);
    fs::remove(folder.Path() + "_Simulation.hwl");
  }
}

// The reader of the status lines goes away (a closed pipe, "velnoris --headless | head -1"):
// the capture goes on to its end and still writes its open window and the settings.
TEST_F(Headless, AClosedStandardOutputDoesNotEndTheProgram) {
  AddPlugin("_Simulation.hwl");
  WriteSettings("[HWInterface]\nPluginFileName=_Simulation.hwl\n"
                "[Capture]\nCaptureInterval=20\n"
                "[Chart]\nChartMaxPoints=1000\nChartMaxPointsBeforeFirstAlarm=0\n"
                "ChartMaxPointsAfterLastAlarm=0\n");
  ProcessRequest request;
  request.program = "/bin/bash";
  // "true" ends at once and closes the read end before the first status line is written.
  request.args = {"-c", "\"$0\" --headless --seconds 2 | true; exit ${PIPESTATUS[0]}", Program()};
  request.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  const ProcessResult r = RunProcess(request);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // One file, or two when the deadline fell due before the read of a tick (see above).
  EXPECT_GE(RecordFiles().size(), 1u);
  EXPECT_LE(RecordFiles().size(), 2u);
  EXPECT_NE(ReadBytes(Settings()).find("ChartMaxPoints=1000"), std::string::npos);
}

// A capture that stops because the plug-in's read crashed says so and fails: the reason on
// stderr with the guard's text, exit 3, and the closing step still done.
TEST_F(Headless, ACrashedReadEndsTheCaptureWithItsReasonAndExitThree) {
  fs::copy_file(VELNORIS_HOST_TEST_PLUGIN_DIR "/CrashRead.hwl", folder.Path() + "CrashRead.hwl");
  WriteSettings("[HWInterface]\nPluginFileName=CrashRead.hwl\n[Capture]\nCaptureInterval=20\n");
  const ProcessResult r = Run({"--headless", "--seconds", "5"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("L'acquisition a \xC3\xA9t\xC3\xA9 arr\xC3\xAAt\xC3\xA9" "e : la lecture des entr\xC3\xA9" "es du "
                       "plugin \"CrashRead\" a \xC3\xA9" "chou\xC3\xA9" "e."),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("SIGSEGV"), std::string::npos) << r.err;
  EXPECT_NE(ReadBytes(Settings()).find("PluginFileName=" + folder.Path() + "CrashRead.hwl"), std::string::npos);
}

// Plug-ins that crash, end their process, hang or write past their buffers, each run in its
// helper process: the program survives, says what happened, exits 3, and still writes the
// settings. A plug-in that overruns a buffer during the scan leaves the others loadable.
TEST_F(Headless, HostilePluginsEndTheCaptureWithAMessageAndExitThree) {
  struct Case {
    const char* plugin;
    const char* inErr;
  };
  const std::vector<Case> cases = {
      {"NullWriteRead", "SIGSEGV"},
      {"ExitRead", "code de sortie"},
      {"HangRead", "ne r\xC3\xA9pond plus"},
      {"OverrunRead", "au-del\xC3\xA0 du tampon"},
  };
  AddPlugin("_Simulation.hwl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    fs::remove_all(folder.Path() + "Records");
    const std::string file = std::string(c.plugin) + ".hwl";
    fs::copy_file(std::string(VELNORIS_HOSTILE_PLUGIN_DIR "/") + file, folder.Path() + file);
    fs::copy_file(VELNORIS_HOSTILE_PLUGIN_DIR "/OverrunShortDesc.hwl", folder.Path() + "OverrunShortDesc.hwl",
                  fs::copy_options::overwrite_existing);
    WriteSettings("[HWInterface]\nPluginFileName=" + file +
                  "\n[Capture]\nCaptureInterval=20\n");
    const ProcessResult r = Run({"--headless", "--seconds", "10"});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("L'acquisition a \xC3\xA9t\xC3\xA9 arr\xC3\xAAt\xC3\xA9" "e"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    EXPECT_NE(ReadBytes(Settings()).find("PluginFileName=" + folder.Path() + file), std::string::npos);
    fs::remove(folder.Path() + file);
  }
}

TEST_F(Headless, WithoutAPluginNoCaptureStarts) {
  WriteSettings("[HWInterface]\nPluginFileName=\n");
  const ProcessResult r = Run({"--headless", "--seconds", "1"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Le chargement du plugin a \xC3\xA9" "chou\xC3\xA9."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Aucun plugin n'est actuellement charg\xC3\xA9."), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  // The closing step ran all the same.
  EXPECT_TRUE(std::regex_search(ReadBytes(Settings()), std::regex("(^|\n)PluginFileName=\r?\n")));
  EXPECT_TRUE(fs::is_directory(folder.Path() + "Records"));
}

// Without a settings file the simulation plug-in is chosen: the first start captures at once.
TEST_F(Headless, AFirstStartCapturesWithTheSimulationPlugin) {
  AddPlugin("_Simulation.hwl");
  const ProcessResult r = Run({"--headless", "--seconds", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("[_Simulation]"), std::string::npos) << r.out;
  EXPECT_NE(ReadBytes(Settings()).find("_Simulation.hwl"), std::string::npos);
}

// A settings file too large to be one is told, the run goes on with the defaults (no plug-in),
// and the closing step leaves the file as it was.
TEST_F(Headless, ARefusedSettingsFileIsToldAndNotWrittenAtClose) {
  ASSERT_TRUE(test_support::MakeSparseFile(Settings(), 17 << 20));
  const ProcessResult r = Run({"--headless", "--seconds", "1"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Le fichier " + Settings() + " fait plus de 16 Mio. Les r\xC3\xA9glages par "
                       "d\xC3\xA9" "faut sont utilis\xC3\xA9s et le fichier ne sera pas modifi\xC3\xA9."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Impossible d'"), std::string::npos) << "the close tried to write: " << r.err;
  struct stat info {};
  ASSERT_EQ(::stat(Settings().c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 17 << 20);
  EXPECT_EQ(info.st_blocks, 0) << "the file was written";
}

TEST_F(Headless, WithoutHeadlessOrDisplayItRunsHeadless) {
  AddPlugin("_Simulation.hwl");
  WriteSettings(std::string("[HWInterface]\nPluginFileName=_Simulation.hwl\n") + kCaptureSettings);
  const ProcessResult r = Run({"--seconds", "0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(Lines(r.out).empty());
  EXPECT_TRUE(std::regex_match(Lines(r.out).back(), kStatusLine)) << r.out;

  ProcessRequest withDisplay;
  withDisplay.program = Program();
  withDisplay.args = {"--seconds", "0"};
  withDisplay.setEnv = {"DISPLAY=:99"};
  const ProcessResult d = RunProcess(withDisplay);
  EXPECT_EQ(d.exitCode, 0) << d.err;
  // No X server listens on :99 here: the program says so and captures headless.
  EXPECT_NE(d.err.find("l'affichage \":99\" est inaccessible ; acquisition sans fen\xC3\xAAtre"),
            std::string::npos) << d.err;
}

TEST_F(Headless, CommandLineAnswers) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* inOut;
    const char* inErr;
  };
  const std::vector<Case> cases = {
      {{"--version"}, 0, "velnoris 2.0.0.7\n", ""},
      {{"--help"}, 0, "--headless", ""},
      {{"--headless", "--seconds", "x"}, 2, "", "--seconds"},
      {{"--bogus"}, 2, "", "option inconnue : --bogus"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.front();
    EXPECT_NE(r.out.find(c.inOut), std::string::npos) << c.args.front() << ": " << r.out;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << c.args.front() << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(Settings()));  // none of them started the program
}

// A configuration loaded after start-up: only the inputs it enables are recorded, under its
// captions.
TEST_F(Headless, ConfigurationLoadedAfterStartUp) {
  AddPlugin("_Simulation.hwl");
  WriteSettings(std::string("[HWInterface]\nPluginFileName=_Simulation.hwl\n") + kCaptureSettings);
  std::string config = "[HWInterface]\r\nPluginFileName=C:\\Acquisition\\_SIMULATION.HWL\r\n";
  for (int n = 0; n < 64; ++n) {
    config += StrPrintf("[AIn_%.3d]\r\nInputEnabled=%d\r\n", n, n == 0 ? 1 : 0);
    if (n == 0) config += "Caption=Pression cuve\r\nMaxLimit=0,5\r\n";
    config += StrPrintf("[DIn_%.3d]\r\nInputEnabled=%d\r\n", n, n == 2 ? 1 : 0);
  }
  std::ofstream(folder.Path() + "essai.hwc", std::ios::binary) << config;

  const ProcessResult r = Run({"--headless", "--seconds", "2", "--config", folder.Path() + "essai.hwc"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ExpectStatusLines(r.out, "_Simulation");
  const auto files = RecordFiles();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    EXPECT_EQ(ReadRecord(file).pointsPerSeries.size(), 2u) << file;
    EXPECT_NE(ReadBytes(file).find("Pression cuve"), std::string::npos) << file;
  }
}

// --config does what "Ouvrir fichier de configuration..." does: the series are rebuilt from the
// inputs the file enables, so every record holds exactly those (127 of the plug-in's 128 here),
// and never the one it disables.
TEST_F(Headless, TheConfigurationsInputsAreTheRecordedOnes) {
  AddPlugin("_Simulation.hwl");
  WriteSettings(std::string("[HWInterface]\nPluginFileName=_Simulation.hwl\n") + kCaptureSettings);
  constexpr int kDisabled = 4;  // A5
  std::string config = "[HWInterface]\r\nPluginFileName=_Simulation.hwl\r\n";
  for (int n = 0; n < 64; ++n) {
    config += StrPrintf("[AIn_%.3d]\r\nCaption=Mesure %d\r\nInputEnabled=%d\r\n", n, n, n == kDisabled ? 0 : 1);
    config += StrPrintf("[DIn_%.3d]\r\nCaption=Contact %d\r\nInputEnabled=1\r\n", n, n);
  }
  std::ofstream(folder.Path() + "toutes.hwc", std::ios::binary) << config;

  const ProcessResult r = Run({"--headless", "--seconds", "1", "--config", folder.Path() + "toutes.hwc"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto files = RecordFiles();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(ReadRecord(file).pointsPerSeries.size(), 127u) << file;
    EXPECT_EQ(bytes.find(StrPrintf("TITLE_%3d=", kDisabled)), std::string::npos) << file;
    EXPECT_NE(bytes.find("TITLE_  3=Mesure 3\r\n"), std::string::npos) << file;
    EXPECT_NE(bytes.find("TITLE_127=Contact 63\r\n"), std::string::npos) << file;
  }
}

TEST_F(Headless, AConfigurationThatCannotBeLoadedEndsTheProgram) {
  AddPlugin("_Simulation.hwl");
  const std::string settings = std::string("[HWInterface]\nPluginFileName=_Simulation.hwl\n") + kCaptureSettings;
  WriteSettings(settings);
  std::ofstream(folder.Path() + "mauvais.hwc", std::ios::binary) << "[AIn_001]\nMinLimit=1,5 V\n";
  struct Case { std::string file; std::string error; };
  const std::vector<Case> cases = {
      {folder.Path() + "absent.hwc", "Impossible d'ouvrir le fichier " + folder.Path() + "absent.hwc"},
      {folder.Path() + "mauvais.hwc", "'1,5 V' n'est pas une valeur en virgule flottante correcte"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Run({"--headless", "--seconds", "1", "--config", c.file});
    EXPECT_EQ(r.exitCode, 2) << c.file;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("la configuration des entr\xC3\xA9" "es \"" + c.file + "\" n'a pas pu \xC3\xAA" "tre charg\xC3\xA9" "e"),
              std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");  // no capture
    EXPECT_TRUE(RecordFiles().empty());
    EXPECT_EQ(ReadBytes(Settings()), settings);  // not rewritten
  }
}

// The Miravel converter on the port emulator: constant codes reach the record files as
// code / 10000.
TEST_F(Headless, MiravelOnThePortEmulatorRecordsTheConverterCodes) {
  if (!fs::exists(VELNORIS_BIN_DIR "/Miravel.hwl")) GTEST_SKIP() << "Miravel.hwl is not built";
  AddPlugin("Miravel.hwl");
  WriteSettings(std::string("[HWInterface]\nPluginFileName=Miravel.hwl\n") + kCaptureSettings);
  const std::string ports = folder.Path() + "emulated_ports.ini";
  std::ofstream(ports) << "[Ports]\nBackend=emulator\n[Emulator]\nComDevice=adc\nComAvailable=1\n"
                          "AdcBusyReads=1\nAdcInput0=500\nAdcInput1=120\nAdcInput2=1000\n";
  ProcessRequest request;
  request.setEnv = {"VELNORIS_PORTS_FILE=" + ports};
  const ProcessResult r = Run({"--headless", "--seconds", "1"}, request);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectStatusLines(r.out, "Miravel");
  const auto files = RecordFiles();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    const RecordContent content = ReadRecord(file);
    ASSERT_FALSE(content.channelValues[0].empty()) << file;
    for (double v : content.channelValues[0]) EXPECT_DOUBLE_EQ(v, 0.05) << file;
    for (double v : content.channelValues[1]) EXPECT_DOUBLE_EQ(v, 0.012) << file;
  }
}

}  // namespace
}  // namespace velnoris
