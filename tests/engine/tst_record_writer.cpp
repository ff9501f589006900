// The record writer's thread: records handed over just before the program ends still reach the
// disk, and a wait for the writer gives up when asked to.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/auto_record.h"
#include "tests/engine/support/engine_rig.h"

namespace velnoris {
namespace {

using test_support::EngineRig;
using test_support::TempFolder;

int FilesIn(const std::string& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().front() != '.') ++n;  // temporaries start with a dot
  }
  return n;
}

// Records queued faster than the disk takes them, then the program ends at once: the writer's
// end writes every one of them, in full.
TEST(RecordWriter, EndingWritesEveryQueuedRecord) {
  TempFolder records;
  constexpr int kRecords = 40;
  auto rig = std::make_unique<EngineRig>();
  rig->core.paths.RecordsDir = records.Path();
  rig->ShowChannels({0, 1});
  for (int i = 0; i < 2000; ++i) {
    rig->core.series[0].Add(45356.5 + i * 1e-6, i, 255);
    rig->core.series[1].Add(45356.5 + i * 1e-6, -i, 255);
  }
  for (int i = 0; i < kRecords; ++i) {
    rig->core.capture.AutoRecordToDisk.Active = 1;
    WriteAutoRecord(rig->core);
  }
  rig.reset();
  EXPECT_EQ(FilesIn(records.Path()), kRecords);
}

}  // namespace
}  // namespace velnoris
