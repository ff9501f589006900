// The mapping of the channel table onto the series: lanes, digital levels, the length bound,
// the start marker, clearing and re-initialising.
#include <cmath>
#include <initializer_list>
#include <limits>

#include <gtest/gtest.h>

#include "series/chart_series.h"
#include "engine/core.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "engine/series_plotting.h"

namespace velnoris {
namespace {

using test_support::FakeClock;
using test_support::FakePlatform;

// Chart times count in days, so one second is 1/86400.
constexpr double kSecond = 1.0 / 86400.0;

// platform and clock are declared before core because core is constructed from them. Channels 0 to
// 63 are analog and 64 to 127 digital.
class ChartSeriesTest : public ::testing::Test {
 protected:
  FakePlatform platform;
  FakeClock clock{45000.25};
  Core core{platform, clock, '.'};

  TInput& In(int c) { return core.channels.Inputs[static_cast<std::size_t>(c)]; }
  // Capacities decide which inputs are active: an analog channel c needs c < analog, a digital one
  // c - 64 < digital. With (11, 5), channels 0 to 10 and 64 to 68 are active. An input is drawn
  // when it is both active and enabled.
  void SetCapacities(uint8_t analog, uint8_t digital) {
    core.host.ActivePlugin.AnalogCapacity = analog;
    core.host.ActivePlugin.DigitalCapacity = digital;
  }
  void EnableOnly(std::initializer_list<int> channels) {
    for (auto& input : core.channels.Inputs) input.InputEnabled = 0;
    for (int c : channels) In(c).InputEnabled = 1;
  }
  // LastY and LastX need at least one point: on an empty series Count() - 1 is no valid index.
  double LastY(int c) { return core.series[c].Point(core.series[c].Count() - 1).y; }
  double LastX(int c) { return core.series[c].Point(core.series[c].Count() - 1).x; }
};

TEST_F(ChartSeriesTest, LanesCountFromChannel127DownAmongDrawnInputs) {
  SetCapacities(64, 64);
  EnableOnly({0, 64});
  In(0).ActualValue = 2.5;
  In(64).ActualState = 1;
  PlotInputs(core);
  // Channel 64 comes first when counting down, so it has lane 1, and channel 0 has lane 2. A point
  // is drawn at its lane plus its level: 1 + 0.9 for state 1, 2 + 2.5 for the analog value, and 1
  // + 0.01 once the state is 0.
  EXPECT_DOUBLE_EQ(LastY(64), 1.9);
  EXPECT_DOUBLE_EQ(LastY(0), 4.5);
  In(64).ActualState = 0;
  PlotInputs(core);
  EXPECT_DOUBLE_EQ(LastY(64), 1.01);
  for (int c = 1; c < 128; ++c) {
    if (c == 64) continue;
    EXPECT_EQ(core.series[c].Count(), 0u) << "channel " << c;
  }
}

TEST_F(ChartSeriesTest, EnablingAnInputBetweenCapturesMovesLanesForNewPointsOnly) {
  SetCapacities(64, 64);
  EnableOnly({0, 64});
  In(0).ActualValue = 0.5;
  In(64).ActualState = 1;
  In(65).ActualState = 1;
  clock.nowStepDays = kSecond;
  PlotInputs(core);
  // Channel 65 now takes lane 1 and pushes 64 to lane 2 and 0 to lane 3. Points already stored
  // keep their height, so channel 0 goes from 2 + 0.5 to 3 + 0.5, and channel 64 from 1.9 to 2.9.
  In(65).InputEnabled = 1;
  PlotInputs(core);
  ASSERT_EQ(core.series[0].Count(), 2u);
  EXPECT_DOUBLE_EQ(core.series[0].Point(0).y, 2.5);
  EXPECT_DOUBLE_EQ(core.series[0].Point(1).y, 3.5);
  EXPECT_DOUBLE_EQ(core.series[64].Point(0).y, 1.9);
  EXPECT_DOUBLE_EQ(core.series[64].Point(1).y, 2.9);
  ASSERT_EQ(core.series[65].Count(), 1u);
  EXPECT_DOUBLE_EQ(core.series[65].Point(0).y, 1.9);
}

TEST_F(ChartSeriesTest, EnabledButInactiveInputsAreNotDrawn) {
  SetCapacities(11, 0);
  // Capacity 11 covers channels 0 to 10, so 11 is just outside, and no digital channel is active.
  // The inactive ones take no lane either, or channel 3 would not be in lane 1.
  EnableOnly({3, 11, 64, 65});
  PlotInputs(core);
  EXPECT_EQ(core.series[3].Count(), 1u);
  EXPECT_DOUBLE_EQ(LastY(3), 1.0);  // the only drawn input: lane 1, value 0
  EXPECT_EQ(core.series[11].Count(), 0u);
  EXPECT_EQ(core.series[64].Count(), 0u);
  EXPECT_EQ(core.series[65].Count(), 0u);
}

TEST_F(ChartSeriesTest, OneTickStampsEveryPointWithOneReadingOfTheClock) {
  SetCapacities(64, 64);
  for (auto& input : core.channels.Inputs) input.InputEnabled = 1;
  clock.nowStepDays = 0.001;  // a second reading would differ
  PlotInputs(core);
  EXPECT_EQ(clock.nowReadings, 1);
  // Exact comparison is meant here: the one reading is stored as it is, both as SampleTime and as
  // the x of the 128 points.
  EXPECT_EQ(core.capture.SampleTime, 45000.25);
  for (int c = 0; c < 128; ++c) EXPECT_EQ(LastX(c), 45000.25) << "channel " << c;
}

TEST_F(ChartSeriesTest, PointsKeepTheColourTheyWereAddedWith) {
  SetCapacities(1, 0);
  EnableOnly({0});
  In(0).LineColor = 0x123456;
  PlotInputs(core);
  In(0).LineColor = 0x654321;
  PlotInputs(core);
  // The colour is stored with each point, so changing LineColor affects later points only.
  EXPECT_EQ(core.series[0].Point(0).color, 0x123456u);
  EXPECT_EQ(core.series[0].Point(1).color, 0x654321u);
}

struct TrimCase {
  int32_t maxPoints;
  int preloaded;
  std::size_t countAfterTick;
  double oldestKeptIndex;  // index of the preloaded point that becomes the oldest; -1: the new one
};

class TrimTest : public ChartSeriesTest, public ::testing::WithParamInterface<TrimCase> {};

// The bound applies to the points present before the new one is added, so a series can hold
// ChartMaxPoints + 1. With bound 100 and 500 points loaded, the oldest 400 go, points 400 to 499
// stay, and the new one makes 101.
TEST_P(TrimTest, TrimsBeforeAppending) {
  const TrimCase& tc = GetParam();
  SetCapacities(64, 64);
  EnableOnly({0, 64});
  core.settings.ChartMaxPoints = tc.maxPoints;
  // Points from a data file: older than the capture, not trimmed while loading.
  for (int i = 0; i < tc.preloaded; ++i) {
    // The lanes passed here, 2 for channel 0 and 1 for channel 64, are those PlotInputs will give
    // them. These calls add without trimming, which lets the series start above the bound.
    PlotAnalogPoint(core.series, core.channels, 0, 2, 0.0, 40000.0 + i * kSecond);
    PlotDigitalPoint(core.series, core.channels, 64, 1, 1, 40000.0 + i * kSecond);
  }
  PlotInputs(core);
  for (int c : {0, 64}) {
    ASSERT_EQ(core.series[c].Count(), tc.countAfterTick) << "channel " << c;
    // -1 stands for no preloaded point left: the oldest is then the one just added, at the clock's
    // 45000.25.
    const double oldest = tc.oldestKeptIndex < 0 ? 45000.25 : 40000.0 + tc.oldestKeptIndex * kSecond;
    EXPECT_DOUBLE_EQ(core.series[c].Point(0).x, oldest);
    EXPECT_EQ(LastX(c), 45000.25);
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, TrimTest,
                         ::testing::Values(TrimCase{100, 500, 101, 400},  // 400 oldest deleted
                                           TrimCase{0, 5, 1, -1},         // newest point only
                                           TrimCase{-5, 5, 1, -1},        // negative counts as 0
                                           TrimCase{1000, 500, 501, 0},   // below the bound
                                           TrimCase{100, 100, 101, 0}));  // at the bound

TEST_F(ChartSeriesTest, ZeroBoundKeepsExactlyTheNewestPointEveryTick) {
  SetCapacities(2, 2);
  EnableOnly({0, 1, 64, 65});
  core.settings.ChartMaxPoints = 0;
  clock.nowStepDays = kSecond;
  for (int tick = 0; tick < 3; ++tick) {
    PlotInputs(core);
    for (int c : {0, 1, 64, 65}) {
      ASSERT_EQ(core.series[c].Count(), 1u);
      // The clock moves on by a second each tick, so matching SampleTime shows that the point left
      // is the new one and not the one before.
      EXPECT_EQ(core.series[c].Point(0).x, core.capture.SampleTime);
    }
  }
}

TEST(DigitalLevel, StateBytesMapToTheirLevels) {
  struct Case { uint8_t state; double level; };
  // State 0 has a level of its own, 0.01. The others use their low seven bits minus 0.1: 129 gives
  // 1 - 0.1 = 0.9 like state 1, and 128 gives 0 - 0.1 = -0.1.
  for (const Case& c : {Case{0, 0.01}, Case{1, 0.9}, Case{2, 1.9}, Case{127, 126.9},
                        Case{128, -0.1}, Case{129, 0.9}, Case{255, 126.9}})
    EXPECT_DOUBLE_EQ(series::DigitalLevel(c.state), c.level) << "state " << int(c.state);
}

TEST(DigitalState, FromMarkerAndFileValues) {
  struct Case { double value; uint8_t marker; uint8_t file; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Both functions cut toward zero and keep the low byte, but the file variant adds 0.1 first,
  // which undoes the 0.1 that DigitalLevel takes off: 0.9 becomes 1 from a file and 0 from a
  // marker. So 257.5 gives 257, then 1, in both, while -1.0 gives 255 as a marker and, through
  // -0.9, 0 from a file. NaN and 1e300 fit no integer and give 0, as a plain conversion would be
  // undefined.
  for (const Case& c : {Case{0.900, 0, 1}, Case{0.010, 0, 0}, Case{1.0, 1, 1}, Case{0.0, 0, 0},
                        Case{1.9, 1, 2}, Case{256.0, 0, 0}, Case{257.5, 1, 1},
                        Case{-1.0, 255, 0}, Case{-1.5, 255, 255}, Case{126.9, 126, 127},
                        Case{1e300, 0, 0}, Case{nan, 0, 0}}) {
    EXPECT_EQ(series::DigitalStateFromMarkerValue(c.value), c.marker) << "marker " << c.value;
    EXPECT_EQ(series::DigitalStateFromFileValue(c.value), c.file) << "file " << c.value;
  }
}

TEST_F(ChartSeriesTest, StateByte255IsDrawnFarAboveItsLane) {
  SetCapacities(0, 1);
  EnableOnly({64});
  In(64).ActualState = 255;
  PlotInputs(core);
  // Lane 1 plus the level 126.9 of state 255; the height is not held within the lane.
  EXPECT_DOUBLE_EQ(LastY(64), 127.9);
}

TEST_F(ChartSeriesTest, PlotCallsWithAChannelOutsideTheTableAreIgnored) {
  // -1 and 128 are the nearest numbers outside the table of 128 channels.
  PlotAnalogPoint(core.series, core.channels, -1, 1, 0.0, 1.0);
  PlotDigitalPoint(core.series, core.channels, 128, 1, 1, 1.0);
  for (int c = 0; c < 128; ++c) EXPECT_EQ(core.series[c].Count(), 0u);
}

TEST_F(ChartSeriesTest, StartMarkerIsAThreePointPulseOnEveryDrawnInput) {
  SetCapacities(64, 64);
  EnableOnly({0, 64});
  core.settings.ChartMaxPoints = 0;  // the marker is never trimmed
  clock.nowStepDays = kSecond;
  InsertStartMarker(core);
  // Each step of the pulse reads the clock once and both series share that reading, so two drawn
  // inputs still make three readings. The chart is repainted once, after or during the whole
  // marker, not per point.
  EXPECT_EQ(clock.nowReadings, 3);
  EXPECT_EQ(platform.repaintCount, 1);
  ASSERT_EQ(core.series[0].Count(), 3u);
  ASSERT_EQ(core.series[64].Count(), 3u);
  // The pulse is 0, 1, 0 on top of the lane: 2, 3, 2 for channel 0 in lane 2, and the levels 0.01,
  // 0.9, 0.01 in lane 1 for channel 64.
  const double analog[3] = {2.0, 3.0, 2.0}, digital[3] = {1.01, 1.9, 1.01};
  for (std::size_t k = 0; k < 3; ++k) {
    const double t = 45000.25 + static_cast<double>(k) * kSecond;
    EXPECT_DOUBLE_EQ(core.series[0].Point(k).x, t);
    EXPECT_DOUBLE_EQ(core.series[64].Point(k).x, t);
    EXPECT_DOUBLE_EQ(core.series[0].Point(k).y, analog[k]);
    EXPECT_DOUBLE_EQ(core.series[64].Point(k).y, digital[k]);
  }
  // SampleTime is left at the third reading, that of the last point.
  EXPECT_DOUBLE_EQ(core.capture.SampleTime, 45000.25 + 2 * kSecond);
  EXPECT_EQ(core.series[1].Count(), 0u);
}

TEST_F(ChartSeriesTest, StartMarkerWithEqualClockReadingsKeepsPulseOrder) {
  SetCapacities(1, 0);
  EnableOnly({0});
  // The clock's step is not set here, so the three points share one x. They must stay in the order
  // they were added: sorting or merging equal times would lose the pulse.
  InsertStartMarker(core);
  ASSERT_EQ(core.series[0].Count(), 3u);
  EXPECT_DOUBLE_EQ(core.series[0].Point(0).y, 1.0);
  EXPECT_DOUBLE_EQ(core.series[0].Point(1).y, 2.0);
  EXPECT_DOUBLE_EQ(core.series[0].Point(2).y, 1.0);
}

TEST_F(ChartSeriesTest, ClearAllSeriesEmptiesEverySeriesAndClearsEveryLatch) {
  SetCapacities(4, 4);
  EnableOnly({0, 64});
  for (int c = 0; c < 128; ++c) {
    In(c).InAlarm = 1;
    core.series[c].Add(1.0, 0.0, 0);  // hidden and inactive series included
  }
  PlotInputs(core);
  // Plotting may ask for repaints of its own, so the count is taken just before clearing and only
  // the difference is checked.
  const int repaintsBefore = platform.repaintCount;
  ClearAllSeries(core.series, core.channels, core.platform);
  for (int c = 0; c < 128; ++c) {
    EXPECT_EQ(In(c).InAlarm, 0) << "channel " << c;
    EXPECT_EQ(core.series[c].Count(), 0u) << "channel " << c;
  }
  EXPECT_EQ(platform.repaintCount, repaintsBefore + 1);
  // A cleared series must still accept points: one tick gives one point on each drawn input.
  PlotInputs(core);
  EXPECT_EQ(core.series[0].Count(), 1u);
  EXPECT_EQ(core.series[64].Count(), 1u);
}

TEST_F(ChartSeriesTest, ReinitSeriesInResetStateHidesAllAndKeepsPoints) {
  for (int c = 0; c < 128; ++c) {
    In(c).InputEnabled = 1;
    In(c).Caption = "x";
    core.series[c].Visible = true;
    core.series[c].Add(1.0, 2.0, 3);
  }
  // No capacity was set, so nothing is active although all the inputs are enabled. Hidden series
  // get a default title instead of their caption, numbered from 0 in each half: channel 127 is 127
  // - 64 = 63, so DIn_063. The points stay.
  ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  for (int c = 0; c < 128; ++c) {
    EXPECT_FALSE(core.series[c].Visible) << "channel " << c;
    EXPECT_EQ(core.series[c].Count(), 1u) << "channel " << c;
  }
  EXPECT_EQ(core.series[0].Title, "AIn_000");
  EXPECT_EQ(core.series[7].Title, "AIn_007");
  EXPECT_EQ(core.series[63].Title, "AIn_063");
  EXPECT_EQ(core.series[64].Title, "DIn_000");
  EXPECT_EQ(core.series[127].Title, "DIn_063");
}

TEST_F(ChartSeriesTest, ReinitSeriesShowsDrawnInputsWithCaptionAndColour) {
  SetCapacities(11, 5);
  EnableOnly({2, 12, 66, 70});
  In(2).Caption = "Pression";
  In(2).LineColor = 0xABCDEF;
  In(66).Caption = "Porte \xE9" "tage";
  In(66).LineColor = 0x80000005;  // a system colour is handed on unchanged
  // Set against the expected result, so that the check below proves ReinitSeries turns it off
  // while keeping the point.
  core.series[2].ColorEachPoint = true;
  core.series[2].Add(1.0, 2.0, 3);
  // Channels 2 and 66 are enabled and active. Channel 12 is beyond the analog capacity of 11, and
  // 70 is digital input 6, beyond the capacity of 5, so both stay hidden under default titles.
  ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  EXPECT_TRUE(core.series[2].Visible);
  EXPECT_EQ(core.series[2].Title, "Pression");
  EXPECT_EQ(core.series[2].Color, 0xABCDEFu);
  EXPECT_FALSE(core.series[2].ColorEachPoint);
  EXPECT_EQ(core.series[2].Count(), 1u);
  EXPECT_TRUE(core.series[66].Visible);
  EXPECT_EQ(core.series[66].Title, "Porte \xE9" "tage");
  EXPECT_EQ(core.series[66].Color, 0x80000005u);
  EXPECT_FALSE(core.series[12].Visible);  // enabled but inactive
  EXPECT_EQ(core.series[12].Title, "AIn_012");
  EXPECT_FALSE(core.series[70].Visible);
  EXPECT_EQ(core.series[70].Title, "DIn_006");
  EXPECT_FALSE(core.series[3].Visible);   // active but disabled
  EXPECT_GE(platform.repaintCount, 1);
}

TEST_F(ChartSeriesTest, ApplySeriesStylesFollowsEnablingWithoutTheActiveTest) {
  EnableOnly({5, 100});  // reset state: nothing is active
  In(5).Caption = "A";
  In(5).LineColor = 11;
  In(100).Caption = "D";
  In(100).LineColor = 22;
  // Both flags start out wrong, so the checks below show that ApplySeriesStyles sets them.
  core.series[100].Stairs = false;
  core.series[100].ColorEachPoint = true;
  ApplySeriesStyles(core.series, core.channels, core.platform);
  // ReinitSeries would hide these two, as no capacity is set; ApplySeriesStyles looks at
  // InputEnabled alone.
  EXPECT_TRUE(core.series[5].Visible);
  EXPECT_TRUE(core.series[100].Visible);
  EXPECT_FALSE(core.series[6].Visible);
  EXPECT_EQ(core.series[5].Title, "A");
  EXPECT_EQ(core.series[100].Title, "D");
  EXPECT_EQ(core.series[5].Color, 11u);
  EXPECT_EQ(core.series[100].Color, 22u);
  EXPECT_FALSE(core.series[100].ColorEachPoint);
  EXPECT_FALSE(core.series[5].Stairs);
  // The digital series are drawn as stairs even when their input is disabled.
  for (int c = 64; c < 128; ++c) EXPECT_TRUE(core.series[c].Stairs) << "channel " << c;
}

TEST_F(ChartSeriesTest, RepaintChartAsksThePlatform) {
  RepaintChart(core.platform);
  RepaintChart(core.platform);
  // Two requests in a row are passed on as two, not merged into one.
  EXPECT_EQ(platform.repaintCount, 2);
}

}  // namespace
}  // namespace velnoris
