// The chart's frame pacing, driven by a simulated clock: at most one paint per frame, none when
// nothing changed, paints longer than a frame dropping whole frames evenly.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ui/chart/frame_pacer.h"

namespace velnoris::chart {
namespace {

struct PaintRun {
  std::vector<uint32_t> starts;  // when each paint started
};

// The frame timer looking every pollMs from `from` for spanMs, a change always pending; each
// paint lasts paintMs of the simulated clock (the poll after it comes when it has ended).
PaintRun Simulate(FramePacer& pacer, uint32_t from, uint32_t spanMs, uint32_t pollMs, uint32_t paintMs,
             bool changed = true) {
  PaintRun run;
  for (uint32_t t = from; t - from < spanMs && run.starts.size() < 100000;) {
    if (pacer.ShouldPaint(t, changed)) {
      run.starts.push_back(t);
      pacer.Painted(t, t + paintMs);
      t += paintMs;
      continue;
    }
    t += pollMs;
  }
  return run;
}

std::vector<uint32_t> Gaps(const PaintRun& run) {
  std::vector<uint32_t> gaps;
  for (std::size_t k = 1; k < run.starts.size(); ++k) gaps.push_back(run.starts[k] - run.starts[k - 1]);
  return gaps;
}

TEST(FramePacer, QuickPaintsComeOncePerFrame) {
  FramePacer pacer(16);
  const PaintRun run = Simulate(pacer, 1000, 1600, 1, 2);
  EXPECT_EQ(run.starts.size(), 100u);
  for (uint32_t gap : Gaps(run)) ASSERT_EQ(gap, 16u);
}

TEST(FramePacer, NothingChangedNothingPainted) {
  FramePacer pacer(16);
  EXPECT_TRUE(Simulate(pacer, 1000, 2000, 1, 2, false).starts.empty());
  // After a paint, the idle frames that follow paint nothing either.
  pacer.Painted(5000, 5003);
  EXPECT_TRUE(Simulate(pacer, 5003, 2000, 1, 2, false).starts.empty());
  EXPECT_FALSE(pacer.ShouldPaint(5010, true));  // a change waits for the next frame
  EXPECT_EQ(pacer.MsToNextPaint(5010), 6u);
  EXPECT_TRUE(pacer.ShouldPaint(5016, true));
}

// A paint longer than a frame: the next starts at the first frame it did not run into, so the
// frames shown are evenly spaced however much each paint overran.
TEST(FramePacer, OverrunsDropWholeFramesEvenly) {
  const struct {
    uint32_t paintMs, gap;
  } cases[] = {{15, 16}, {16, 16}, {17, 32}, {20, 32}, {33, 48}, {40, 48}, {100, 112}};
  for (const auto& c : cases) {
    FramePacer pacer(16);
    const PaintRun run = Simulate(pacer, 0, 3000, 1, c.paintMs);
    ASSERT_GT(run.starts.size(), 10u) << c.paintMs;
    for (uint32_t gap : Gaps(run)) ASSERT_EQ(gap, c.gap) << "paint of " << c.paintMs << " ms";
  }
}

// A timer that looks late or seldom never gets two paints into one frame of the grid.
TEST(FramePacer, LatePollsKeepOnePaintPerFrame) {
  for (uint32_t poll : {3u, 5u, 7u, 11u, 15u, 17u}) {
    FramePacer pacer(16);
    const PaintRun run = Simulate(pacer, 160, 3200, poll, 1);
    ASSERT_GT(run.starts.size(), 3200 / 16 / 3);
    std::vector<uint32_t> frames;
    for (uint32_t t : run.starts) frames.push_back((t - 160) / 16);
    for (std::size_t k = 1; k < frames.size(); ++k)
      ASSERT_LT(frames[k - 1], frames[k]) << "two paints in frame " << frames[k] << ", poll " << poll;
  }
}

TEST(FramePacer, AcrossTheTickCounterWrap) {
  FramePacer pacer(16);
  const PaintRun run = Simulate(pacer, 0xFFFFFF00u, 1600, 1, 3);
  EXPECT_EQ(run.starts.size(), 100u);
  for (uint32_t gap : Gaps(run)) ASSERT_EQ(gap, 16u);
}

// A paint that did not come from the pacing (the window exposed) counts as its frame's.
TEST(FramePacer, AnExposureTakesItsFrame) {
  FramePacer pacer(16);
  pacer.Painted(1000, 1001);
  pacer.Painted(1020, 1021);  // exposed in the frame of 1016
  EXPECT_FALSE(pacer.ShouldPaint(1025, true));
  EXPECT_EQ(pacer.MsToNextPaint(1025), 7u);
  // After a long idle spell, a change paints at once.
  EXPECT_TRUE(pacer.ShouldPaint(90000, true));
}

}  // namespace
}  // namespace velnoris::chart
