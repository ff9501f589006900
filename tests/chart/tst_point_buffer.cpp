// The ring buffer under every series, checked against std::deque as the model.
#include <deque>
#include <random>

#include <gtest/gtest.h>

#include "chart/point_buffer.h"

namespace velnoris {
namespace {

// Each field follows from i, so a point that lands in the wrong slot differs from the model's.
// P(7) is {7.0, -3.5, 7}.
SeriesPoint P(int i) { return SeriesPoint{static_cast<double>(i), -i * 0.5, static_cast<uint32_t>(i)}; }

// Sizes are compared first, so the loop indexes both sides within bounds. A fatal failure ends
// this helper, not the test that called it.
void ExpectSame(const PointBuffer& buffer, const std::deque<SeriesPoint>& model) {
  ASSERT_EQ(buffer.Size(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(buffer[i], model[i]) << "index " << i;
}

TEST(PointBuffer, MixedOperationsAcrossWrapAndGrowthMatchDeque) {
  std::mt19937 random(12345u);
  PointBuffer buffer;
  std::deque<SeriesPoint> model;
  for (int step = 0; step < 20000; ++step) {
    const auto op = random() % 10;
    const SeriesPoint p = P(step);
    if (op < 4) {
      buffer.PushBack(p);
      model.push_back(p);
    } else if (op < 7) {
      // The buffer must take a pop while empty. The deque needs the guard below, since pop_front
      // on an empty deque is undefined.
      buffer.PopFront();
      if (!model.empty()) model.pop_front();
    } else if (op < 9) {
      // The + 1 lets the insertion fall at the end as well, and keeps the divisor above zero when
      // the model is empty.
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

TEST(PointBuffer, SteadyAppendAndTrimNeverGrowsTheStorage) {
  PointBuffer buffer;
  for (int i = 0; i < 1001; ++i) buffer.PushBack(P(i));
  const std::size_t capacity = buffer.Capacity();
  for (int i = 1001; i < 200000; ++i) {
    buffer.PopFront();
    buffer.PushBack(P(i));
  }
  EXPECT_EQ(buffer.Capacity(), capacity);
  // The loop pops 200000 - 1001 = 198999 points, so the front is P(198999) and 1001 points remain.
  EXPECT_EQ(buffer[0].x, 200000.0 - 1001.0);
  EXPECT_EQ(buffer.Back().x, 199999.0);
}

TEST(PointBuffer, EdgesOfAnEmptyBufferAndClear) {
  PointBuffer buffer;
  buffer.PopFront();
  buffer.EraseAt(0);
  EXPECT_TRUE(buffer.Empty());
  for (int i = 0; i < 100; ++i) buffer.PushBack(P(i));
  buffer.EraseAt(100);  // past the end: nothing happens
  EXPECT_EQ(buffer.Size(), 100u);
  buffer.Clear();
  EXPECT_TRUE(buffer.Empty());
  // Clear gives the storage back too, so the next PushBack has to start again from zero capacity.
  EXPECT_EQ(buffer.Capacity(), 0u);
  buffer.PushBack(P(7));
  EXPECT_EQ(buffer[0], P(7));
}

}  // namespace
}  // namespace velnoris
