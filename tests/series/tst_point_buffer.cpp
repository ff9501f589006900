// The block storage under every series, checked against std::deque as the model.
#include <deque>
#include <new>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "series/point_buffer.h"

namespace velnoris {
namespace {

series::SeriesPoint P(int i) { return series::SeriesPoint{static_cast<double>(i), -i * 0.5, static_cast<uint32_t>(i)}; }

void ExpectSame(const series::PointBuffer& buffer, const std::deque<series::SeriesPoint>& model) {
  ASSERT_EQ(buffer.Size(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(buffer[i], model[i]) << "index " << i;
  // Walked run by run, from the start and from the middle to short of the end, the same points.
  for (const std::size_t from : {std::size_t{0}, model.size() / 2}) {
    const std::size_t end = from == 0 ? model.size() : model.size() - model.size() / 4;
    std::size_t runs = 0;
    for (std::size_t i = from; i < end; ++runs) {
      const std::span<const series::SeriesPoint> run = buffer.Run(i, end);
      ASSERT_GE(run.size(), 1u);
      ASSERT_LE(i + run.size(), end);
      for (const series::SeriesPoint& p : run) ASSERT_EQ(p, model[i++]) << "run walk, index " << i - 1;
    }
    ASSERT_LE(runs, (end - from) / 4 + 2);  // whole blocks at a time (at least 4 points each)
  }
}

struct MixCase {
  const char* name;
  series::PointBuffer::Layout layout;
  std::size_t sizeCap;  // pushes and inserts are skipped at this size
  int steps;
};

void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }

class PointBufferMix : public ::testing::TestWithParam<MixCase> {};

// The tiny layout (blocks of 4 points, chunks of 4 blocks, 4 chunks: 64 points) goes round its
// ring many times, allocating and freeing chunks, with front insertions that step back over the
// start of the ring.
TEST_P(PointBufferMix, MixedOperationsAcrossBlocksAndWrapMatchDeque) {
  const MixCase& c = GetParam();
  std::mt19937 random(12345u);
  series::PointBuffer buffer(c.layout);
  std::deque<series::SeriesPoint> model;
  for (int step = 0; step < c.steps; ++step) {
    const auto op = random() % 10;
    const series::SeriesPoint p = P(step);
    const bool full = model.size() >= c.sizeCap;
    if (op < 4 && !full) {
      buffer.PushBack(p);
      model.push_back(p);
    } else if (op < 7) {
      buffer.PopFront();
      if (!model.empty()) model.pop_front();
    } else if (op < 9 && !full) {
      const std::size_t at = random() % (model.size() + 1);
      buffer.InsertAt(at, p);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), p);
    } else if (!model.empty()) {
      const std::size_t at = random() % model.size();
      buffer.EraseAt(at);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (step % 97 == 0) ExpectSame(buffer, model);
  }
  ExpectSame(buffer, model);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PointBufferMix,
    ::testing::Values(MixCase{"default", {}, 1u << 20, 20000},
                      MixCase{"tiny", {2, 2, 2}, 56, 20000},
                      MixCase{"tiny_inserting", {2, 2, 2}, 60, 20000}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(PointBuffer, FullRingRefusesThePointAndKeepsEveryOther) {
  series::PointBuffer buffer(series::PointBuffer::Layout{2, 2, 2});  // 64 points at most
  std::deque<series::SeriesPoint> model;
  for (int i = 0; i < 64; ++i) {
    buffer.PushBack(P(i));
    model.push_back(P(i));
  }
  EXPECT_THROW(buffer.PushBack(P(99)), std::bad_alloc);
  EXPECT_THROW(buffer.InsertAt(10, P(99)), std::bad_alloc);
  ExpectSame(buffer, model);
  buffer.PopFront();  // one point gone, but its block still holds three: no slot is free
  model.pop_front();
  EXPECT_THROW(buffer.PushBack(P(99)), std::bad_alloc);
  for (int i = 0; i < 3; ++i) {
    buffer.PopFront();
    model.pop_front();
  }
  buffer.PushBack(P(100));  // the first block is free again
  model.push_back(P(100));
  ExpectSame(buffer, model);
}

TEST(PointBuffer, StoredPointsNeverMoveWhileTheSeriesGrowsAndIsTrimmed) {
  series::PointBuffer buffer;
  buffer.PushBack(P(0));
  buffer.PushBack(P(1));
  const series::SeriesPoint* second = &buffer[1];
  for (int i = 2; i < 300000; ++i) buffer.PushBack(P(i));
  buffer.PopFront();
  EXPECT_EQ(&buffer[0], second);
  const series::SeriesPoint* middle = &buffer[150000];
  for (int i = 0; i < 100000; ++i) {
    buffer.PopFront();
    buffer.PushBack(P(300000 + i));
  }
  EXPECT_EQ(&buffer[50000], middle);
  EXPECT_EQ(buffer[50000], P(150001));
}

TEST(PointBuffer, LongSeriesCostsLittleMoreThanItsPoints) {
  series::PointBuffer buffer;
  for (int i = 0; i < 1000000; ++i) buffer.PushBack(P(i));
  EXPECT_GE(buffer.Capacity(), buffer.Size());
  EXPECT_LE(static_cast<double>(buffer.Capacity()), 1.01 * static_cast<double>(buffer.Size()));
  for (int i = 0; i < 900000; ++i) buffer.PopFront();  // trimmed blocks are given back
  EXPECT_LE(static_cast<double>(buffer.Capacity()), 1.1 * static_cast<double>(buffer.Size()));
  EXPECT_EQ(buffer[0], P(900000));
}

TEST(PointBuffer, CopiesAreIndependentAndMovesLeaveTheSourceEmpty) {
  series::PointBuffer original(series::PointBuffer::Layout{2, 2, 2});
  for (int i = 0; i < 30; ++i) original.PushBack(P(i));
  series::PointBuffer copy(original);
  copy.PopFront();
  copy.PushBack(P(77));
  EXPECT_EQ(original.Size(), 30u);
  EXPECT_EQ(original[0], P(0));
  EXPECT_EQ(copy[0], P(1));
  EXPECT_EQ(copy.Back(), P(77));

  series::PointBuffer moved(std::move(copy));
  EXPECT_TRUE(copy.Empty());  // a moved-from buffer is empty and usable
  EXPECT_EQ(moved.Size(), 30u);
  EXPECT_EQ(moved.Back(), P(77));
  copy = original;
  original = std::move(moved);
  EXPECT_EQ(copy.Back(), P(29));
  EXPECT_EQ(original.Back(), P(77));
  copy.PushBack(P(5));  // the reused objects still work
  EXPECT_EQ(copy.Size(), 31u);
}

TEST(PointBuffer, SteadyAppendAndTrimNeverGrowsTheStorage) {
  series::PointBuffer buffer;
  for (int i = 0; i < 1001; ++i) buffer.PushBack(P(i));
  // The blocks reach their steady number within a few blocks' worth of ticks.
  for (int i = 1001; i < 20000; ++i) {
    buffer.PopFront();
    buffer.PushBack(P(i));
  }
  const std::size_t capacity = buffer.Capacity();
  for (int i = 20000; i < 200000; ++i) {
    buffer.PopFront();
    buffer.PushBack(P(i));
    ASSERT_EQ(buffer.Capacity(), capacity) << i;
  }
  EXPECT_EQ(buffer[0].x, 200000.0 - 1001.0);
  EXPECT_EQ(buffer.Back().x, 199999.0);
}

TEST(PointBuffer, EdgesOfAnEmptyBufferAndClear) {
  series::PointBuffer buffer;
  buffer.PopFront();
  buffer.EraseAt(0);
  EXPECT_TRUE(buffer.Empty());
  for (int i = 0; i < 100; ++i) buffer.PushBack(P(i));
  buffer.EraseAt(100);  // past the end: nothing happens
  EXPECT_EQ(buffer.Size(), 100u);
  buffer.Clear();
  EXPECT_TRUE(buffer.Empty());
  EXPECT_EQ(buffer.Capacity(), 0u);
  buffer.PushBack(P(7));
  EXPECT_EQ(buffer[0], P(7));
}

}  // namespace
}  // namespace velnoris
