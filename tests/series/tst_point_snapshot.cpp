// Snapshots that share a buffer's blocks: each must keep reading the points of its moment while
// the buffer appends, trims, inserts, erases, clears or goes away, on this thread or another.
#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "series/point_buffer.h"

namespace velnoris {
namespace {

series::SeriesPoint P(int i) { return series::SeriesPoint{static_cast<double>(i), -i * 0.25, static_cast<uint32_t>(i)}; }

void ExpectSame(const series::PointSnapshot& snapshot, const std::deque<series::SeriesPoint>& model) {
  ASSERT_EQ(snapshot.Count(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(snapshot.Point(i), model[i]) << "index " << i;
}

struct Taken {
  series::PointSnapshot snapshot;
  std::deque<series::SeriesPoint> model;  // what the buffer held when it was taken
};

// Blocks of 4 points in a ring of 64: blocks are released, reused as spares, copied before
// points move, and the ring wraps, all while up to three snapshots hold blocks of their own
// moment. Every live snapshot is checked after every step (a reused or freed block shows as a
// changed point, or to the address sanitizer).
TEST(PointSnapshot, SnapshotsKeepTheirPointsThroughEveryChangeOfTheBuffer) {
  std::mt19937 random(777u);
  series::PointBuffer buffer(series::PointBuffer::Layout{2, 2, 2});
  std::deque<series::SeriesPoint> model;
  std::vector<Taken> taken;
  for (int step = 0; step < 20000; ++step) {
    const auto op = random() % 20;
    const bool full = model.size() >= 56;
    if (op < 7 && !full) {
      buffer.PushBack(P(step));
      model.push_back(P(step));
    } else if (op < 12) {
      buffer.PopFront();
      if (!model.empty()) model.pop_front();
    } else if (op < 14 && !full) {
      const std::size_t at = random() % (model.size() + 1);
      buffer.InsertAt(at, P(step));
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), P(step));
    } else if (op < 16 && !model.empty()) {
      const std::size_t at = random() % model.size();
      buffer.EraseAt(at);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (op < 18) {
      if (taken.size() >= 3) taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(random() % 3));
      taken.push_back(Taken{buffer.Share(), model});
    } else if (op == 18 && !taken.empty()) {
      taken.pop_back();
    } else if (random() % 8 == 0) {
      buffer.Clear();
      model.clear();
    }
    for (const Taken& t : taken) ASSERT_NO_FATAL_FAILURE(ExpectSame(t.snapshot, t.model)) << "step " << step;
    ASSERT_EQ(buffer.Size(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(buffer[i], model[i]) << "step " << step;
  }
}

TEST(PointSnapshot, OutlivesItsBufferAndMovesLeaveTheSourceEmpty) {
  auto buffer = std::make_unique<series::PointBuffer>(series::PointBuffer::Layout{2, 2, 2});
  std::deque<series::SeriesPoint> model;
  for (int i = 0; i < 40; ++i) {
    buffer->PushBack(P(i));
    model.push_back(P(i));
  }
  for (int i = 0; i < 5; ++i) {
    buffer->PopFront();
    model.pop_front();
  }
  series::PointSnapshot snapshot = buffer->Share();
  buffer.reset();
  ExpectSame(snapshot, model);

  series::PointSnapshot moved = std::move(snapshot);
  EXPECT_EQ(snapshot.Count(), 0u);
  ExpectSame(moved, model);
  series::PointSnapshot assigned;
  assigned = std::move(moved);
  EXPECT_EQ(moved.Count(), 0u);
  ExpectSame(assigned, model);
  EXPECT_EQ(series::PointBuffer().Share().Count(), 0u);
}

// The capture thread goes on appending and trimming (the default layout, several blocks released
// and reused) while another thread reads a snapshot, as the record writer does.
TEST(PointSnapshot, ReadOnAnotherThreadWhileTheBufferGoesOn) {
  constexpr int kHeld = 5000;
  constexpr int kPasses = 20;
  series::PointBuffer buffer;
  for (int i = 0; i < kHeld; ++i) buffer.PushBack(P(i));
  series::PointSnapshot snapshot = buffer.Share();
  std::atomic<int> passes{0};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    for (int pass = 0; pass < kPasses; ++pass) {
      for (int i = 0; i < kHeld; ++i) {
        if (!(snapshot.Point(static_cast<std::size_t>(i)) == P(i))) wrong.fetch_add(1);
      }
      passes.fetch_add(1);
    }
  });
  // At least a few hundred blocks go through the buffer, and it goes on until the reader is
  // done (capped, so that a reader that hangs fails instead of stalling the run).
  int next = kHeld;
  while ((next < kHeld + 400000 || passes.load() < kPasses) && next < kHeld + 50000000) {
    buffer.PushBack(P(next++));
    buffer.PopFront();
  }
  reader.join();
  EXPECT_EQ(passes.load(), kPasses);
  EXPECT_EQ(wrong.load(), 0);
  ASSERT_EQ(buffer.Size(), static_cast<std::size_t>(kHeld));
  EXPECT_EQ(buffer[0], P(next - kHeld));
}

}  // namespace
}  // namespace velnoris
