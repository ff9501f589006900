// Where a zoomed chart's time window goes while a capture adds points: it keeps its span and
// moves with the newest point; a cleared chart re-anchors it without moving it back.
#include <gtest/gtest.h>

#include "engine/chart_follow.h"
#include "engine/core.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"

namespace velnoris {
namespace {

TEST(ChartFollow, WindowMovesWithTheNewestKeepingItsSpan) {
  struct Step {
    double newest;
    double min, max;
    bool moved;
  };
  FollowedWindow w{10.0, 12.0};
  const Step steps[] = {
      {20.0, 10.0, 12.0, false},  // the first newest time anchors it
      {21.0, 11.0, 13.0, true},
      {21.0, 11.0, 13.0, false},
      {24.5, 14.5, 16.5, true},
      {3.0, 14.5, 16.5, false},   // cleared, a new first point: anchored anew, not moved back
      {4.0, 15.5, 17.5, true},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(FollowNewest(w, s.newest), s.moved) << s.newest;
    EXPECT_DOUBLE_EQ(w.min, s.min);
    EXPECT_DOUBLE_EQ(w.max, s.max);
    EXPECT_DOUBLE_EQ(w.max - w.min, 2.0);
  }
}

TEST(ChartFollow, NewestOverShownSeriesOnlyAndOnlyWhileCapturing) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  Core core(platform, clock, '.');
  double newest = 0.0;
  EXPECT_FALSE(NewestShownTime(core.series, newest));
  core.series[0].Add(5.0, 1.0, 0);
  core.series[1].Add(9.0, 1.0, 0);
  EXPECT_FALSE(NewestShownTime(core.series, newest));  // none shown
  core.series[0].Visible = true;
  ASSERT_TRUE(NewestShownTime(core.series, newest));
  EXPECT_EQ(newest, 5.0);
  core.series[1].Visible = true;
  ASSERT_TRUE(NewestShownTime(core.series, newest));
  EXPECT_EQ(newest, 9.0);
  EXPECT_FALSE(ChartFollowsCapture(core.capture));
  core.capture.CaptureRunning = true;
  EXPECT_TRUE(ChartFollowsCapture(core.capture));
}

}  // namespace
}  // namespace velnoris
