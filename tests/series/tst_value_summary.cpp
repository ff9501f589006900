// The summary of a series' values against a point-by-point minimum and maximum, over random
// appends, trims, late points, removals, batches and snapshots held meanwhile.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "series/chart_series.h"

namespace velnoris {
namespace {

uint32_t Next(std::minstd_rand& random) { return static_cast<uint32_t>(random()); }

series::ValueRange PointByPoint(const series::Series& s, std::size_t lo, std::size_t hi) {
  series::ValueRange r;
  for (std::size_t i = lo; i < hi; ++i) {
    const double y = s.Point(i).y;
    if (!std::isfinite(y)) continue;
    r.low = r.any ? std::min(r.low, y) : y;
    r.high = r.any ? std::max(r.high, y) : y;
    r.any = true;
  }
  return r;
}

// Ranges of every kind: empty, one point, group-aligned, across levels, the whole series.
void ExpectRangesMatch(const series::Series& s, std::minstd_rand& random, int count) {
  const std::size_t n = s.Count();
  std::vector<std::pair<std::size_t, std::size_t>> ranges = {{0, n}, {0, 0}, {n, n}};
  if (n > 0) ranges.push_back({n - 1, n});
  for (std::size_t edge : {std::size_t{64}, std::size_t{4096}, std::size_t{262144}}) {
    if (edge <= n) ranges.push_back({edge - 1, std::min(n, edge + 1)});
    if (edge <= n) ranges.push_back({0, edge});
  }
  for (int k = 0; k < count && n > 0; ++k) {
    std::size_t a = Next(random) % (n + 1), b = Next(random) % (n + 1);
    if (a > b) std::swap(a, b);
    ranges.push_back({a, b});
  }
  for (const auto& [lo, hi] : ranges) {
    const series::ValueRange want = PointByPoint(s, lo, hi);
    const series::ValueRange got = s.Values(lo, hi);
    ASSERT_EQ(got.any, want.any) << "[" << lo << ", " << hi << ") of " << n;
    if (!want.any) continue;
    ASSERT_EQ(got.low, want.low) << "[" << lo << ", " << hi << ") of " << n;
    ASSERT_EQ(got.high, want.high) << "[" << lo << ", " << hi << ") of " << n;
  }
}

double RandomValue(std::minstd_rand& random) {
  const uint32_t r = Next(random);
  if (r % 97 == 0) return std::numeric_limits<double>::quiet_NaN();  // a gap in the trace
  if (r % 89 == 0) return HUGE_VAL;
  return static_cast<double>(static_cast<int32_t>(r) - 1073741823) / 1e6;
}

TEST(ValueSummary, AppendsAndTrimsAsACapture) {
  std::minstd_rand random(7);
  series::Series s;
  double t = 45000.0;
  // Growing past every level, then trimmed in step as a capture at its bound.
  for (int k = 0; k < 300000; ++k) s.Add(t += 1e-7, RandomValue(random), 0);
  ExpectRangesMatch(s, random, 40);
  for (int k = 0; k < 70000; ++k) {
    s.DeleteFirst();
    s.Add(t += 1e-7, RandomValue(random), 0);
    if (k % 9 == 0) s.DeleteFirst();
  }
  ExpectRangesMatch(s, random, 40);
  while (s.Count() > 5) s.DeleteFirst();
  ExpectRangesMatch(s, random, 10);
  while (s.Count() > 0) s.DeleteFirst();
  EXPECT_FALSE(s.Values(0, 0).any);
  for (int k = 0; k < 200; ++k) s.Add(t += 1e-7, RandomValue(random), 0);
  ExpectRangesMatch(s, random, 20);
}

// Every other change of the points, in random order, with snapshots held across some of them
// (a late point then copies the shared blocks before moving points).
TEST(ValueSummary, RandomChangesWithSnapshots) {
  std::minstd_rand random(11);
  series::Series s;
  double t = 45000.0;
  std::optional<series::PointSnapshot> held;
  for (int step = 0; step < 3000; ++step) {
    const uint32_t op = Next(random) % 100;
    if (op < 55) {
      for (uint32_t k = Next(random) % 200; k > 0; --k) s.Add(t += 1e-6, RandomValue(random), 0);
    } else if (op < 70) {
      for (uint32_t k = Next(random) % 150; k > 0; --k) s.DeleteFirst();
    } else if (op < 80 && s.Count() > 0) {
      const double late = s.Point(static_cast<std::size_t>(Next(random)) % s.Count()).x;  // inserted among the held points
      s.Add(late, RandomValue(random), 0);
    } else if (op < 86 && s.Count() > 0) {
      s.DeleteAt(Next(random) % s.Count());
    } else if (op < 90) {
      s.BeginBatch();
      for (uint32_t k = Next(random) % 50; k > 0; --k)
        s.Add(t - static_cast<double>(Next(random) % 1000) * 1e-6, RandomValue(random), 0);
      s.EndBatch();
    } else if (op < 97) {
      held = s.Snapshot();
    } else if (op < 98) {
      s.Clear();
    } else {
      held.reset();
    }
    ExpectRangesMatch(s, random, 2);  // after every change, before another rebuilds the summary
  }
  ExpectRangesMatch(s, random, 40);
  if (held) {
    // The snapshot still reads the points of its moment.
    for (std::size_t i = 1; i < held->Count(); ++i) ASSERT_LE(held->Point(i - 1).x, held->Point(i).x);
  }
}

}  // namespace
}  // namespace velnoris
