// Two programs recording into one folder at the same moment: every record of both reaches its
// own file, none replaces another, and a folder that has a record's name counts as taken.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/paths.h"
#include "engine/auto_record.h"
#include "engine/data_files.h"
#include "engine/record_names.h"
#include "tests/engine/support/engine_rig.h"

namespace velnoris {
namespace {

using test_support::EngineRig;

constexpr int kRecordsEach = 60;

// Writes kRecordsEach records of one point whose value is `marker`, into `folder`.
void WriteRecords(const std::string& folder, double marker) {
  EngineRig rig;
  rig.core.paths.RecordsDir = folder;
  rig.ShowChannels({0});
  for (int i = 0; i < kRecordsEach; ++i) {
    rig.core.series[0].Clear();
    rig.core.series[0].Add(45356.5 + i, 1.0 + marker, 255);
    rig.core.capture.AutoRecordToDisk.Active = 1;
    WriteAutoRecord(rig.core);
    CollectRecordOutcomes(rig.core);
  }
  FinishRecordWrites(rig.core);
}

// The marker of a record file: the value of its one data line.
double MarkerOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    DataLine data;
    if (ParseDataLine(line, '.', data)) return data.value;
  }
  return -1.0;
}

TEST(RecordRace, TwoProcessesIntoOneFolderLoseNothing) {
  test_support::TempFolder folder;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WriteRecords(folder.Path(), 1.0);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  WriteRecords(folder.Path(), 2.0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::map<double, int> perWriter;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    const std::string name = entry.path().filename().string();
    ASSERT_EQ(name.rfind("05_03_2024_", 0), 0u) << name;  // no temporary file left
    ++files;
    ++perWriter[MarkerOf(entry.path().string())];
  }
  EXPECT_EQ(files, 2 * kRecordsEach);
  EXPECT_EQ(perWriter[1.0], kRecordsEach);
  EXPECT_EQ(perWriter[2.0], kRecordsEach);
}

TEST(RecordRace, AnyEntryOfARecordNameCountsAsTaken) {
  test_support::TempFolder folder;
  std::filesystem::create_directory(folder.Path() + "05_03_2024_0001.dat");
  std::filesystem::create_symlink("/nonexistent", folder.Path() + "05_03_2024_0002.dat");
  std::ofstream(folder.Path() + "05_03_2024_0004.dat.txt").put('x');  // not a record name
  EXPECT_EQ(FirstFreeRecordNumber(folder.Path(), "05_03_2024_"), 3);
  EXPECT_EQ(FirstFreeRecordNumber(folder.Path(), "05_03_2024_", {folder.Path() + "05_03_2024_0003.dat"}), 4);
}

// A name taken between the listing and the rename (another program): the record moves on to the
// next free number and the data file follows it.
TEST(RecordRace, ANameTakenMeanwhileMovesTheRecordOn) {
  EngineRig rig;
  rig.ShowChannels({0});
  rig.core.series[0].Add(45356.5, 2.0, 255);
  rig.core.capture.AutoRecordToDisk.Active = 1;
  auto job = std::make_unique<RecordJob>();
  const std::string reserved = rig.folder.Path() + "05_03_2024_0001.dat";
  job->file = std::make_unique<AtomicFileWriter>(reserved);
  ASSERT_TRUE(job->file->Open());
  job->reservedPath = reserved;
  job->folder = rig.folder.Path();
  job->prefix = "05_03_2024_";
  job->shown = ShownInputsOf(rig.core.series, rig.core.channels);
  job->series[0] = rig.core.series[0].Snapshot();
  std::ofstream(reserved) << "someone else's";
  const RecordOutcome outcome = WriteRecord(*job);
  EXPECT_FALSE(outcome.error.has_value());
  EXPECT_EQ(outcome.path, rig.folder.Path() + "05_03_2024_0002.dat");
  std::ifstream other(reserved);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "someone else's");
  EXPECT_DOUBLE_EQ(MarkerOf(outcome.path), 1.0);
}

}  // namespace
}  // namespace velnoris
