// Waits longer than the Options dialog allows (set in the settings file) end as soon as a stop is
// requested; waits in the dialog's range keep their timing even when a stop comes during them.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/capture_loop.h"
#include "engine/capture_wait.h"
#include "engine/core.h"
#include "tests/engine/support/engine_rig.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"

namespace velnoris {
namespace {

constexpr int32_t kLongest = std::numeric_limits<int32_t>::max();
constexpr int kWaitCap = 10000;  // a wait that ignores the stop fails here instead of hanging

// The platform lets `stepMs` pass per WaitForEvents (an event every so often); Stop is pressed
// from the wait numbered `stopAtWait` (1-based; 0: before the wait starts).
struct LongWaitCase {
  const char* name;
  int32_t interval;
  int stopAtWait;
  uint32_t stepMs;
  uint32_t elapsedAtEnd;  // fake milliseconds from t0 to the return
};

class CaptureWaitLong : public ::testing::TestWithParam<LongWaitCase> {};

TEST_P(CaptureWaitLong, StopEndsOnlyWaitsLongerThanTheDialogAllows) {
  const LongWaitCase& c = GetParam();
  test_support::FakePlatform platform;
  test_support::FakeClock clock(45000.0, 5000);
  Core core(platform, clock, '.');
  core.capture.CaptureRunning = true;
  if (c.stopAtWait == 0) ActCaptureStop(core);
  int waits = 0;
  platform.onWait = [&](uint32_t asked) {
    if (++waits > kWaitCap) throw std::runtime_error("the wait did not end");
    clock.AdvanceMs(asked < c.stepMs ? asked : c.stepMs);
    if (waits == c.stopAtWait) ActCaptureStop(core);
  };
  WaitCaptureInterval(core.clock, core.platform, core.capture, c.interval);
  EXPECT_EQ(clock.PeekTickMs() - 5000u, c.elapsedAtEnd);
  EXPECT_TRUE(core.capture.CaptureStopRequested);
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, CaptureWaitLong,
    ::testing::Values(
        // The largest interval there is, stopped 300 ms into its wait.
        LongWaitCase{"max_int_stopped_during_the_wait", kLongest, 3, 100, 300},
        LongWaitCase{"max_int_stopped_before_the_wait", kLongest, 0, 100, 0},
        LongWaitCase{"just_above_the_dialog_range", 10001, 1, 100, 100},
        // The dialog's range: the whole interval still runs, to the first reading past it.
        LongWaitCase{"dialog_maximum_waits_it_out", 10000, 1, 1000, 10001},
        LongWaitCase{"dialog_maximum_stopped_before", 10000, 0, 1000, 10001},
        LongWaitCase{"short_interval_waits_it_out", 100, 1, 30, 101}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The whole capture: with the largest interval, Stop during the first tick's wait ends the
// Start command within a second of fake time, and the capture is idle again.
TEST(CaptureLoopLongInterval, StopDuringTheWaitEndsTheCaptureAtOnce) {
  test_support::EngineRig rig;
  rig.core.settings.CaptureInterval = kLongest;
  rig.core.settings.ChartInsertMarkerOnStartCapture = false;
  rig.ShowChannels({0, 64});
  int waits = 0;
  rig.platform.onWait = [&](uint32_t) {
    if (++waits > kWaitCap) throw std::runtime_error("the wait did not end");
    rig.clock.AdvanceMs(250);
    if (waits == 2) ActCaptureStop(rig.core);
  };
  const uint32_t start = rig.clock.PeekTickMs();
  ActCaptureStart(rig.core);
  EXPECT_LE(rig.clock.PeekTickMs() - start, 1000u);
  EXPECT_EQ(rig.ticks, 1);
  EXPECT_EQ(rig.plugin->reads, 1);
  EXPECT_FALSE(rig.core.capture.CaptureRunning);
  EXPECT_EQ(rig.core.statusPanels[5], "En attente (Start = F9)...");
}

}  // namespace
}  // namespace velnoris
