// The continuous log of a simulated capture: every tick of every shown input in the log files,
// in order, across a roll of the hour, a change of the shown inputs and a second capture; the
// files open as data files; a removed log folder interrupts the log with one message while the
// capture goes on, and the log resumes once the folder is back.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/capture_loop.h"
#include "engine/continuous_log.h"
#include "engine/data_files.h"
#include "files/data_file.h"
#include "files/data_line_reader.h"
#include "common/number_format.h"
#include "tests/engine/support/engine_rig.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using test_support::EngineRig;

struct Sample {
  int channel;
  double time;
  double value;  // as the file holds it: 3 decimals
  bool operator==(const Sample&) const = default;
};

void PrintTo(const Sample& s, std::ostream* os) {
  *os << "(" << s.channel << ", " << FormatFixed18(s.time, 15, '.') << ", " << s.value << ")";
}

double ThreeDecimals(double v) { return *ParseFloat(FormatFixed18(v, 3, '.'), '.'); }

// The header's channels and the data lines of a log file, in file order.
struct LogFile {
  std::vector<int> described;
  std::vector<Sample> samples;
};

LogFile ReadLog(const std::string& path) {
  LogFile file;
  DataLineReader reader;
  EXPECT_TRUE(reader.Open(path)) << path;
  std::string_view line;
  EXPECT_EQ(reader.Next(line), DataLineReader::Result::Line);
  EXPECT_EQ(line, "VELNORIS VER 2.0");
  while (reader.Next(line) == DataLineReader::Result::Line) {
    ColorLine color;
    DataLine data;
    if (line.starts_with("COLOR_")) {
      EXPECT_TRUE(ParseColorLine(line, color));
      file.described.push_back(color.channel);
    } else if (!line.starts_with("TITLE_")) {
      EXPECT_TRUE(ParseDataLine(line, '.', data)) << line;
      file.samples.push_back({data.channel, data.time, data.value});
    }
  }
  return file;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ContinuousLogTest : public ::testing::Test {
 protected:
  ContinuousLogTest() {
    rig.ShowChannels({0, 2, 64, 67});
    core.settings.LogContinuous = true;
    core.settings.LogFolder = rig.folder.Path() + "journal";  // without its "/"
    core.settings.LogRollEvery = "hour";
    core.settings.CaptureInterval = 1000;
    core.settings.ChartMaxPoints = 1000;
    core.continuousLog.retryMs = 0;
    // 2024-03-05 11:59:50.5: the tenth tick is the first of the next hour.
    rig.clock.SetNowDays(45356.5 - 9.5 / 86400.0);
    rig.plugin->onRead = [this](int read) {
      for (int i = 0; i < 4; ++i) rig.plugin->analog[static_cast<std::size_t>(i)] = read * 0.125 - i;
      for (int i = 0; i < 4; ++i) rig.plugin->digital[static_cast<std::size_t>(i)] = (read + i) % 3 == 0;
    };
    // What the tick drew, channel by channel from 127 down, recorded from the channel table.
    rig.atWait = [this](int tick) {
      if (onWait) onWait(tick);
      const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);
      for (int n = kChannelCount - 1; n >= 0; --n) {
        const TInput& in = core.channels.Inputs[static_cast<std::size_t>(n)];
        if (!IsInputActive(n, ranges) || in.InputEnabled == 0) continue;
        const double v = n < kFirstDigitalChannel ? in.ActualValue : series::DigitalLevel(in.ActualState);
        expected.push_back({n, core.capture.SampleTime, ThreeDecimals(v)});
      }
    };
  }
  void Capture(int ticks) {
    stopAt = ticks;
    rig.ticks = 0;
    rig.atDispatch = [this](int tick) {
      if (onDispatch) onDispatch(tick);
      if (tick == stopAt) ActCaptureStop(core);
    };
    ActCaptureStart(core);
  }
  std::string Log(const std::string& name) { return rig.folder.Path() + "journal/" + name; }

  EngineRig rig;
  Core& core = rig.core;
  std::vector<Sample> expected;
  int stopAt = 0;
  std::function<void(int)> onDispatch, onWait;
};

TEST_F(ContinuousLogTest, EveryTickOfEveryShownInputAcrossARollAChangeAndARestart) {
  Capture(20);
  const std::size_t firstCapture = expected.size();
  // The second capture shows one more input from its sixth tick on.
  onDispatch = [this](int tick) {
    if (tick == 6) rig.core.channels.Inputs[1].InputEnabled = 1;
  };
  Capture(12);

  // A file per hour, one at the restart (the name taken: "-2"), one for the change.
  EXPECT_EQ(NamesIn(rig.folder.Path() + "journal"),
            (std::vector<std::string>{"05_03_2024_11.dat", "05_03_2024_12-2.dat",
                                      "05_03_2024_12-3.dat", "05_03_2024_12.dat"}));
  std::vector<Sample> logged;
  const std::vector<std::pair<std::string, std::vector<int>>> files = {
      {"05_03_2024_11.dat", {0, 2, 64, 67}},
      {"05_03_2024_12.dat", {0, 2, 64, 67}},
      {"05_03_2024_12-2.dat", {0, 2, 64, 67}},
      {"05_03_2024_12-3.dat", {0, 1, 2, 64, 67}}};
  std::vector<std::size_t> sizes;
  for (const auto& [name, channels] : files) {
    const LogFile file = ReadLog(Log(name));
    EXPECT_EQ(file.described, channels) << name;
    for (const Sample& s : file.samples) {
      EXPECT_NE(std::find(channels.begin(), channels.end(), s.channel), channels.end()) << name;
    }
    logged.insert(logged.end(), file.samples.begin(), file.samples.end());
    sizes.push_back(file.samples.size());
  }
  // The first capture's ticks before noon, then those after; then 5 ticks of four inputs and
  // 7 of five.
  EXPECT_EQ(firstCapture, 20u * 4);
  const auto beforeNoon = static_cast<std::size_t>(std::count_if(
      expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(firstCapture),
      [](const Sample& s) { return s.time < 45356.5; }));
  EXPECT_GT(beforeNoon, 0u);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{beforeNoon, firstCapture - beforeNoon, 5 * 4, 7 * 5}));
  EXPECT_EQ(logged, expected);
}

// A log file opens as a data file: every input in its own lane, every point in it.
TEST_F(ContinuousLogTest, LogFileOpensWithEveryPointInItsLane) {
  Capture(8);
  ClearAllSeries(core.series, core.channels, core.platform);
  ReadDataFile(core, Log("05_03_2024_11.dat"), true);
  const std::vector<std::pair<int, int>> lanes = {{67, 1}, {64, 2}, {2, 3}, {0, 4}};
  for (const auto& [channel, lane] : lanes) {
    const series::Series& series = core.series[channel];
    ASSERT_EQ(series.Count(), 8u) << channel;
    std::size_t i = 0;
    for (const Sample& s : expected) {
      if (s.channel != channel) continue;
      EXPECT_EQ(series.Point(i).x, s.time);
      EXPECT_NEAR(series.Point(i).y - lane, s.value, 1e-9) << channel << " point " << i;
      ++i;
    }
  }
}

TEST_F(ContinuousLogTest, OffByDefaultWritesNothing) {
  core.settings = TAppSettings{};
  core.settings.CaptureInterval = 1000;
  Capture(5);
  EXPECT_FALSE(fs::exists(rig.folder.Path() + "journal"));
  EXPECT_FALSE(fs::exists(rig.folder.Path() + "Logs"));
}

// Without a folder in the settings the log goes to Logs/ beside the records folder.
TEST_F(ContinuousLogTest, DefaultFolderIsLogsBesideTheRecords) {
  core.settings.LogFolder.clear();
  core.paths.RecordsDir = rig.folder.Path() + "Records/";
  fs::create_directory(core.paths.RecordsDir);
  EXPECT_EQ(LogFolderOf(core.settings, core.paths), rig.folder.Path() + "Logs/");
  core.settings.LogRollEvery = "day";
  Capture(3);
  EXPECT_EQ(NamesIn(rig.folder.Path() + "Logs"), (std::vector<std::string>{"05_03_2024.dat"}));
}

// The folder removed during a capture: the log stops with one message, the capture goes on,
// and the log resumes in a new file once the folder is back.
TEST_F(ContinuousLogTest, RemovedFolderInterruptsTheLogOnceAndItResumes) {
  std::vector<std::string> panels;
  onDispatch = [this](int tick) {
    if (tick == 4) fs::remove_all(rig.folder.Path() + "journal");
    if (tick == 8) fs::create_directory(rig.folder.Path() + "journal");
  };
  // Each tick's samples are with the writer before the next tick: what it found is seen there.
  onWait = [this, &panels](int) {
    core.continuousLog.writer.WaitWritten();
    panels.push_back(core.StatusPanelText(StatusPanel::CaptureState));
  };
  rig.clock.SetNowDays(45356.5 + 0.5 / 86400.0);
  Capture(12);
  EXPECT_EQ(rig.ticks, 12);  // the capture went on
  const std::string running = "Acquisition en cours (Stop = F10)...";
  const std::string interrupted = running + " (journal interrompu)";
  // Ticks 1-3 logged; tick 4 finds the file gone and tick 5 shows it; tick 8 finds the folder
  // back and is written to a new file, and tick 9 shows that.
  ASSERT_EQ(panels.size(), 12u);
  for (std::size_t i = 0; i + 1 < panels.size(); ++i)  // the last tick is the stopped one
    EXPECT_EQ(panels[i], i >= 4 && i < 8 ? interrupted : running) << "tick " << i + 1;
  ASSERT_EQ(rig.platform.errorBoxes.size(), 1u);
  EXPECT_NE(rig.platform.errorBoxes[0].find("Le journal continu est interrompu"), std::string::npos);
  EXPECT_NE(rig.platform.errorBoxes[0].find(Log("05_03_2024_12.dat")), std::string::npos)
      << rig.platform.errorBoxes[0];
  EXPECT_EQ(core.StatusPanelText(StatusPanel::CaptureState), "En attente (Start = F9)...");

  // The resumed file: the ticks from the folder's return on, whole.
  ASSERT_EQ(NamesIn(rig.folder.Path() + "journal"), (std::vector<std::string>{"05_03_2024_12.dat"}));
  const LogFile file = ReadLog(Log("05_03_2024_12.dat"));
  const std::vector<Sample> tail(expected.end() - 5 * 4, expected.end());
  EXPECT_EQ(file.samples, tail);
}

}  // namespace
}  // namespace velnoris
