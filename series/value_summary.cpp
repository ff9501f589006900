/*
 * Rebuilds the group summaries from the stored points and answers range queries by walking from
 * the low end of the range to the high end. Each step takes the largest aligned group that fits in
 * what is left, or reads single points up to the next multiple of 64. The walk counts positions
 * since the summary started, so base_ is added to the caller's indices and taken off again to read
 * points.
 */
#include "series/value_summary.h"

#include <algorithm>
#include <span>

namespace velnoris::series {

void ValueSummary::Reset() {
  for (Level& l : levels_) {
    l.entries.clear();
    l.first = 0;
  }
  base_ = 0;
  count_ = 0;
  stale_ = false;
}

void ValueSummary::Rebuild(const PointBuffer& points) {
  // Also clears stale_; while that is set, Appended returns at once and nothing would be
  // summarised.
  Reset();
  const std::size_t n = points.Size();
  for (std::size_t i = 0; i < n;) {
    const std::span<const SeriesPoint> run = points.Run(i, n);
    for (const SeriesPoint& p : run) Appended(p.x, p.y);
    i += run.size();
  }
}

ValueRange ValueSummary::Range(const PointBuffer& points, std::size_t lo, std::size_t hi) const {
  if (stale_) const_cast<ValueSummary*>(this)->Rebuild(points);
  ValueRange r;
  auto take = [&r](double low, double high) {
    if (!(low <= high)) return;  // an entry without a value
    r.low = r.any ? std::min(r.low, low) : low;
    r.high = r.any ? std::max(r.high, high) : high;
    r.any = true;
  };
  hi = std::min<std::size_t>(hi, points.Size());
  uint64_t a = base_ + lo;
  const uint64_t b = base_ + hi;
  // With base_ 10 and the range [0, 200), a goes from 10 to 210: points 10 to 63 singly, groups 64
  // to 127 and 128 to 191 whole, then 192 to 209 singly.
  while (a < b) {
    // The largest whole group that starts here and ends inside the range.
    int level = kLevels - 1;
    for (; level >= 0; --level) {
      const unsigned shift = kShift * static_cast<unsigned>(level + 1);
      const uint64_t size = uint64_t{1} << shift;
      if ((a & (size - 1)) == 0 && a + size <= b) break;
    }
    if (level >= 0) {
      const unsigned shift = kShift * static_cast<unsigned>(level + 1);
      const Level& l = levels_[level];
      // Group numbers keep growing while trimmed entries leave the deque, hence the offset by
      // l.first.
      const Entry& e = l.entries[static_cast<std::size_t>((a >> shift) - l.first)];
      take(e.low, e.high);
      a += uint64_t{1} << shift;
      continue;
    }
    // Points one by one up to the next group's start (or the range's end).
    const uint64_t stop = std::min(b, (a | ((uint64_t{1} << kShift) - 1)) + 1);
    const std::size_t from = static_cast<std::size_t>(a - base_), to = static_cast<std::size_t>(stop - base_);
    for (std::size_t i = from; i < to;) {
      const std::span<const SeriesPoint> run = points.Run(i, to);
      for (const SeriesPoint& p : run) {
        if (FitsScale(p)) take(p.y, p.y);
      }
      i += run.size();
    }
    a = stop;
  }
  return r;
}

}  // namespace velnoris::series
