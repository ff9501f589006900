// The continuous log's writer on its own: a program killed while it logs leaves a file that
// reads back whole; a full disk interrupts the log with one message, cuts the file back to whole
// lines, and the log resumes in a new file once there is room; old days' files go.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/number_format.h"
#include "engine/core.h"
#include "engine/data_files.h"
#include "engine/log_writer.h"
#include "files/data_file.h"
#include "files/data_line_reader.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;

constexpr double kT0 = 45356.5 + 0.25 / 86400.0;  // 2024-03-05 12:00:00.25
const std::vector<ShownInput> kInputs = {{3, 255, "Pression", 0}, {70, 65280, "Vanne", 0}};

// Tick i: channel 70 then channel 3, values that tell the tick.
void PushTick(LogWriter& log, int i) {
  const double values[2] = {i % 2 == 0 ? 0.9 : 0.01, i * 0.5};
  log.Push(kT0 + i / 8640000.0, values, 2);  // 10 ms apart
}

// The data lines of a log file as the reader finds them: every whole line must be one of the
// ticks in order, from tick 0; a last line cut short is the only one allowed to fail. Returns
// the number of data lines read, -1 when the file is not whole.
int WholeLinesIn(const std::string& path, std::string* why, bool lastMayBeCut = true) {
  DataLineReader reader;
  if (!reader.Open(path)) return *why = "cannot open", -1;
  std::string_view line;
  if (reader.Next(line) != DataLineReader::Result::Line || line != "VELNORIS VER 2.0") return *why = "header", -1;
  for (const char* expected : {"COLOR_  3=255", "COLOR_ 70=65280", "TITLE_  3=Pression", "TITLE_ 70=Vanne"}) {
    if (reader.Next(line) != DataLineReader::Result::Line || line != expected) return *why = "key lines", -1;
  }
  int lines = 0;
  bool cut = false;
  while (reader.Next(line) == DataLineReader::Result::Line) {
    if (cut) return *why = "a bad line before the end", -1;
    DataLine data;
    if (!ParseDataLine(line, '.', data)) {
      if (!lastMayBeCut) return *why = "a line cut short", -1;
      cut = true;
      continue;
    }
    const int tick = lines / 2;
    const bool digital = lines % 2 == 0;
    const int channel = digital ? 70 : 3;
    const double value = digital ? (tick % 2 == 0 ? 0.9 : 0.01) : tick * 0.5;
    if (data.channel != channel || data.value != value ||
        FormatFixed18(data.time, 15, '.') != FormatFixed18(kT0 + tick / 8640000.0, 15, '.')) {
      return *why = "line " + std::to_string(lines) + ": " + std::string(line), -1;
    }
    ++lines;
  }
  return lines;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LogWriterTest, KilledWhileLoggingLeavesAFileThatReadsBackWhole) {
  test_support::TempFolder folder;
  const std::string path = folder.PathOf("05_03_2024.dat");
  constexpr int kFlushed = 300;
  for (int round = 0; round < 3; ++round) {
    fs::remove(path);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      LogWriter log;
      LogOptions options;
      options.folder = folder.Path();
      log.Start(options);
      log.NewFile(kInputs);
      int i = 0;
      for (; i < kFlushed; ++i) PushTick(log, i);
      // Told to the parent once the writer thread has handed them to the system by itself;
      // then the capture goes on until the kill.
      std::string why;
      for (int wait = 0; wait < 1000 && WholeLinesIn(path, &why) < 2 * kFlushed; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (::write(ready[1], "r", 1) != 1) ::_exit(2);
      for (;; ++i) {
        PushTick(log, i);
        if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::mt19937(round)() % 700));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    std::string why;
    const int lines = WholeLinesIn(path, &why);
    EXPECT_GE(lines, 2 * kFlushed) << why;
    // And the program opens it, every point in its lane.
    test_support::FakePlatform platform;
    test_support::FakeClock clock;
    Core core(platform, clock, ',');
    core.host.ActivePlugin.AnalogCapacity = 64;
    core.host.ActivePlugin.DigitalCapacity = 64;
    ReadDataFile(core, path, true);
    EXPECT_EQ(core.series[70].Count(), static_cast<std::size_t>((lines + 1) / 2));
    EXPECT_EQ(core.series[3].Count(), static_cast<std::size_t>(lines / 2));
    EXPECT_EQ(core.series[3].Point(10).y, 2 + 5.0);
  }
}

// A small file system of its own, in a mount namespace of a child, so that nothing stays
// mounted whatever happens. The body returns 0 when every check held, else its number.
int InSmallFileSystem(const std::string& mountPoint, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=128k") != 0)
      ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(LogWriterTest, FullDiskInterruptsOnceCutsBackToWholeLinesAndResumes) {
  test_support::TempFolder folder;
  const std::string disk = folder.Path();
  const int failed = InSmallFileSystem(disk, [&]() -> int {
    // Most of the room taken by another file.
    if (!test_support::WriteBytes(disk + "autre", std::string(96 * 1024, 'x'))) return 1;
    LogWriter log;
    LogOptions options;
    options.folder = disk;
    options.retryMs = 0;
    log.Start(options);
    log.NewFile(kInputs);
    int i = 0;
    for (; i < 100000 && !log.Failing(); ++i) {
      PushTick(log, i);
      if (i % 50 == 0) log.WaitWritten();
    }
    if (!log.Failing()) return 2;
    const auto message = log.TakeFailure();
    if (!message || message->find("plus de place sur le disque") == std::string::npos ||
        message->find(disk + "05_03_2024.dat") == std::string::npos)
      return 3;
    // Still full: no second message, no file left by the retries.
    for (int k = 0; k < 200; ++k) PushTick(log, i++);
    log.WaitWritten();
    if (log.TakeFailure() || !log.Failing()) return 4;
    if (NamesIn(disk) != std::vector<std::string>{"05_03_2024.dat", "autre"}) {
      for (const auto& n : NamesIn(disk)) std::fprintf(stderr, "%s\n", n.c_str());
      return 5;
    }
    // What the failure left reads back whole.
    std::string why;
    // A write the full disk took half of was cut back: not even the last line is cut.
    const int kept = WholeLinesIn(disk + "05_03_2024.dat", &why, false);
    if (kept <= 0) return 6;
    // Room again: the log resumes in a new file.
    fs::remove(disk + "autre");
    const int resumedAt = i;
    for (int k = 0; k < 20; ++k) PushTick(log, i++);
    log.Stop();
    if (log.Failing() || log.TakeFailure()) return 7;
    if (NamesIn(disk) != std::vector<std::string>{"05_03_2024-2.dat", "05_03_2024.dat"}) return 8;
    const std::string resumed = test_support::ReadBytes(disk + "05_03_2024-2.dat");
    // Its first line after the header is the first tick pushed once there was room.
    const std::string first = "70;" + FormatFixed18(kT0 + resumedAt / 8640000.0, 15, '.') + ";";
    if (resumed.find("TITLE_ 70=Vanne\r\n" + first) == std::string::npos) return 9;
    return 0;
  });
  EXPECT_EQ(failed, 0);
}

// KeepDays: the log's own files of days before the kept ones go when a file starts; other
// files (records, notes, names that only look alike) stay.
TEST(LogWriterTest, FilesOfOldDaysGoAndOthersStay) {
  test_support::TempFolder folder;
  for (const char* name : {"01_01_2024.dat", "03_03_2024_23.dat", "03_03_2024-2.dat", "04_03_2024_10.dat",
                           "04_03_2024.dat", "01_01_2024_0001.dat", "notes.txt", "01_01_2024.dat.txt",
                           "1_01_2024.dat"})
    ASSERT_TRUE(test_support::WriteBytes(folder.PathOf(name), "x"));
  LogWriter log;
  LogOptions options;
  options.folder = folder.Path();
  options.keepDays = 2;  // today and yesterday
  options.roll = LogRoll::Hour;
  log.Start(options);
  log.NewFile(kInputs);
  PushTick(log, 0);
  log.Stop();
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{"01_01_2024.dat.txt", "01_01_2024_0001.dat", "04_03_2024.dat",
                                      "04_03_2024_10.dat", "05_03_2024_12.dat", "1_01_2024.dat", "notes.txt"}));
}

}  // namespace
}  // namespace velnoris
