#pragma once
// The lowest and highest value of a series over any range of its points, without reading them
// all: a small pyramid of the minimum and maximum of the values that fit the scale (finite,
// within series/scale_bounds.h, at a time that fits too) per group of 64 points, per 64
// groups (4,096 points) and per 4,096 groups (262,144 points), kept as points are appended and
// trimmed. A range reads at most a few hundred values whatever its length, so the automatic
// value range and the per-column summary of a long series cost about the same as a short one.
//
// Groups are aligned on the point's count since the summary started (`base` counts the points
// trimmed off the front since then), so appending and trimming touch the last and first
// entries only. A group that has lost points at the front keeps their values: a range only
// uses the groups it covers whole, whose points are all still held, and reads the points of
// the groups it covers in part. Inserting or removing inside the series rebuilds the summary.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "series/point_buffer.h"
#include "series/scale_bounds.h"

namespace velnoris::series {

struct ValueRange {
  bool any = false;  // some point of the range had a value that fits the scale
  double low = 0.0, high = 0.0;
};

class ValueSummary {
 public:
  static constexpr int kLevels = 3;
  static constexpr unsigned kShift = 6;  // 64 entries of a level make one of the next

  // After points.PushBack of the point (x, y).
  void Appended(double x, double y) {
    if (stale_) return;
    const uint64_t at = base_ + count_++;
    const bool fits = FitsScale(x, y);
    for (int level = 0; level < kLevels; ++level) Note(levels_[level], at >> (kShift * (level + 1)), fits, y);
  }
  // After points.PopFront.
  void TrimmedFront() {
    if (stale_) return;
    ++base_;
    if (--count_ == 0) return Reset();
    for (int level = 0; level < kLevels; ++level) {
      Level& l = levels_[level];
      if (!l.entries.empty() && l.first < base_ >> (kShift * (level + 1))) {
        l.entries.pop_front();
        ++l.first;
      }
    }
  }
  // After any other change of the points: the summary is made again from all of them when
  // next asked (a file merged point by point changes them many times before a paint).
  void Invalidate() { stale_ = true; }
  // After the points were all removed.
  void Reset();

  // The values that fit the scale of points [lo, hi) of `points` (which this summary describes). Not to be
  // called from two threads at once for one series: the first call after Invalidate rebuilds.
  ValueRange Range(const PointBuffer& points, std::size_t lo, std::size_t hi) const;

 private:
  struct Entry {
    double low = HUGE_VAL, high = -HUGE_VAL;  // no value yet
  };
  struct Level {
    std::deque<Entry> entries;
    uint64_t first = 0;  // group number of entries.front()
  };
  static void Note(Level& l, uint64_t group, bool fits, double y) {
    if (l.entries.empty()) l.first = group;
    if (group >= l.first + l.entries.size()) l.entries.emplace_back();
    if (!fits) return;
    Entry& e = l.entries.back();
    if (y < e.low) e.low = y;
    if (y > e.high) e.high = y;
  }

  void Rebuild(const PointBuffer& points);

  Level levels_[kLevels];
  uint64_t base_ = 0;   // points trimmed off the front since the summary started
  uint64_t count_ = 0;  // points described
  bool stale_ = false;
};

}  // namespace velnoris::series
