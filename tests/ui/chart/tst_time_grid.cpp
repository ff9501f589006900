// The time range of a chart following a capture, on whole columns: the same width frame after
// frame, ends that move by whole columns, every point inside, and a new grid when the points
// no longer fit it.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ui/chart/time_grid.h"

namespace velnoris::chart {
namespace {

constexpr double kTick = 0.01 / 86400.0;  // 10 ms in days

// The points of a capture held at `keep` ticks, after `ticks` ticks, each a little early or late.
AxisRange Held(int64_t ticks, int keep, double jitter = 0.3) {
  auto at = [jitter](int64_t k) { return 45000.5 + (static_cast<double>(k) + jitter * std::sin(static_cast<double>(k) * 1.7)) * kTick; };
  return {at(std::max<int64_t>(0, ticks - keep)), at(ticks)};
}

TEST(TimeGrid, FollowingACaptureKeepsTheWidthAndMovesByWholeColumns) {
  for (const int columns : {60, 427, 1100}) {
    TimeGrid grid;
    AxisRange first = grid.Align(Held(1000, 1000), columns);
    const uint64_t laid = grid.Laid();
    const double width = first.max - first.min;
    const double column = width / (columns - 1);
    int64_t step = grid.Step();
    for (int64_t t = 1001; t < 3000; ++t) {  // capped: 2,000 ticks
      const AxisRange data = Held(t, 1000);
      const AxisRange x = grid.Align(data, columns);
      ASSERT_EQ(grid.Laid(), laid) << columns << " columns, tick " << t;
      EXPECT_EQ(x.max - x.min, width);  // to the last bit
      EXPECT_LE(x.min, data.min);
      EXPECT_GE(x.max, data.max);
      EXPECT_LT(x.max - data.max, column * 1.0001);
      EXPECT_GE(grid.Step(), step);
      // The right end moved by the columns Step() counts, to the last bit.
      EXPECT_EQ(x.max - first.max, static_cast<double>(grid.Step() - step) * column);
      first = x;
      step = grid.Step();
    }
  }
}

TEST(TimeGrid, TheSpanIsHardlyWiderThanThePoints) {
  TimeGrid grid;
  const AxisRange data = Held(5000, 1000);
  const AxisRange x = grid.Align(data, 500);
  EXPECT_GE(x.max - x.min, data.max - data.min);
  EXPECT_LE(x.max - x.min, (data.max - data.min) * 1.08);
}

// A capture that is not trimmed yet: its span grows at every tick. The grid is laid anew only
// every tenth or so of the span, and once the trimming holds the span, laid tightly once more.
TEST(TimeGrid, AGrowingSpanLaysFewGridsThenATightOne) {
  TimeGrid grid;
  constexpr int kColumns = 500;
  grid.Align(Held(100, 1000), kColumns);
  const uint64_t first = grid.Laid();
  // 100 to 1,000 ticks held (ten times the span), and on to the first grid laid after that,
  // which has the most room.
  int64_t held = 0;
  for (int64_t t = 101; t <= 2000 && held == 0; ++t) {
    const uint64_t laid = grid.Laid();
    const AxisRange data = Held(t, 2000);
    const AxisRange x = grid.Align(data, kColumns);
    ASSERT_LE(x.min, data.min);
    ASSERT_LE(x.max - x.min, (data.max - data.min) * 1.15 + 3 * (x.max - x.min) / (kColumns - 1));
    if (t > 1000 && grid.Laid() != laid) held = t;
  }
  ASSERT_GT(held, 0);
  // log(10) / log(1.1) is some 24 grids; every 3 % would be 78.
  EXPECT_LE(grid.Laid() - first, 30u);
  AxisRange x;
  for (int64_t t = held + 1; t <= held + 200; ++t) x = grid.Align(Held(t, static_cast<int>(held)), kColumns);
  const AxisRange data = Held(held + 200, static_cast<int>(held));
  EXPECT_LE(x.max - x.min, (data.max - data.min) * 1.03 + 3 * (x.max - x.min) / (kColumns - 1));
}

struct Relay {
  const char* what;
  AxisRange next;  // after a grid laid for Held(1000, 1000) over 500 columns
  int columns;
  bool laidAgain;
};

TEST(TimeGrid, ANewGridWhenThePointsNoLongerFit) {
  const AxisRange base = Held(1000, 1000, 0);
  const double span = base.max - base.min;
  const Relay cases[] = {
      {"the next tick", Held(1001, 1000, 0), 500, false},
      {"other columns", Held(1001, 1000, 0), 501, true},
      {"the points' span grown by a tenth", {base.min, base.max + span / 10}, 500, true},
      {"the points' span shrunk by a fifth", {base.min + span / 5, base.max}, 500, true},
      {"a point before the grid's origin", {base.min - span / 100, base.max - span / 50}, 500, true},
  };
  for (const Relay& c : cases) {
    TimeGrid grid;
    grid.Align(base, 500);
    const uint64_t laid = grid.Laid();
    const AxisRange x = grid.Align(c.next, c.columns);
    EXPECT_EQ(grid.Laid() != laid, c.laidAgain) << c.what;
    EXPECT_LE(x.min, c.next.min) << c.what;
    EXPECT_GE(x.max, c.next.max) << c.what;
  }
}

TEST(TimeGrid, NothingToLayOut) {
  TimeGrid grid;
  const AxisRange one{45000.5, 45000.5};
  EXPECT_EQ(grid.Align(one, 500), one);  // a single time
  const AxisRange data = Held(100, 100);
  EXPECT_EQ(grid.Align(data, 1), data);  // one column
  EXPECT_EQ(grid.Columns(), 0);
}

}  // namespace
}  // namespace velnoris::chart
