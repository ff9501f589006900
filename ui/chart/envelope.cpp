#include "ui/chart/envelope.h"
#include "series/scale_limits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace velnoris::chart {

namespace {

// Bytes read ahead of the point in hand: enough that memory keeps pace with the loop.
constexpr int kReadAhead = 1024;

// The column being filled, kept in locals of the loop (registers) rather than in the output.
struct OpenColumn {
  int column = -1;  // -1: none yet
  // Points from this time on belong to a later column (before the first column: all of them).
  double boundary = -std::numeric_limits<double>::infinity();
  double first = 0.0, last = 0.0, low = 0.0, high = 0.0;
  uint32_t firstColor = 0, lastColor = 0;
  std::size_t lowAt = 0, highAt = 0;
};

}  // namespace

EnvelopeResult BuildEnvelope(const series::Series& series, std::size_t lo, std::size_t hi,
                             const ColumnMap& map, EnvelopeColumn* out) {
  EnvelopeResult r;
  OpenColumn c;
  const double daysPerColumn = 1.0 / map.columnsPerDay;
  auto close = [&] {
    if (c.column < 0) return;
    out[r.count++] = EnvelopeColumn{c.column, c.first, c.last, c.low, c.high,
                                    c.firstColor, c.lastColor, c.lowAt <= c.highAt};
    r.low = r.count == 1 ? c.low : std::min(r.low, c.low);
    r.high = r.count == 1 ? c.high : std::max(r.high, c.high);
  };
  // Read run by run of points that lie together in memory; each point is compared with the
  // column's right edge only, so a column is placed once per column, not once per point.
  for (std::size_t i = lo; i < hi;) {
    const std::span<const series::SeriesPoint> run = series.Run(i, hi);
    const series::SeriesPoint* const begin = run.data();
    const series::SeriesPoint* const end = begin + run.size();
    const series::SeriesPoint* p = begin;
    if (i + run.size() < hi) {
      // The next run lies elsewhere in memory: its start is asked for now, the rest of it
      // follows from the reads ahead in the loop.
      const char* next = reinterpret_cast<const char*>(series.Run(i + run.size(), hi).data());
      for (int k = 0; k < kReadAhead; k += 64) __builtin_prefetch(next + k);
    }
    while (p < end) {
      // The points of the open column: the loop that takes nearly all the time.
      for (; p < end && p->x < c.boundary; ++p) {
        __builtin_prefetch(reinterpret_cast<const char*>(p) + kReadAhead);
        const double y = p->y;
        if (!series::FitsValueScale(y)) continue;
        const std::size_t at = i + static_cast<std::size_t>(p - begin);
        c.last = y;
        c.lastColor = p->color;
        if (y < c.low) {
          c.low = y;
          c.lowAt = at;
        }
        if (y > c.high) {
          c.high = y;
          c.highAt = at;
        }
      }
      if (p == end) break;
      // p is the first point at or past the edge (or the very first point).
      if (!series::FitsValueScale(p->y)) {
        ++p;
        continue;
      }
      // Rounding may disagree at an edge: columns still only move right, by one at least.
      int column = map.ColumnOf(p->x);
      if (c.column >= 0 && column <= c.column) column = std::min(c.column + 1, map.columns - 1);
      close();
      const std::size_t at = i + static_cast<std::size_t>(p - begin);
      c = OpenColumn{column,
                     column + 1 >= map.columns ? std::numeric_limits<double>::infinity()
                                               : map.x0 + (column + 0.5) * daysPerColumn,
                     p->y, p->y, p->y, p->y, p->color, p->color, at, at};
      ++p;
    }
    i += run.size();
  }
  close();
  r.anyValue = r.count > 0;
  return r;
}

namespace {

// The first index of [from, hi) whose time is not earlier than x (hi when none): a galloping
// search from `from`, as a column's points are few next to the series'.
std::size_t FirstAtOrAfter(const series::Series& series, std::size_t from, std::size_t hi, double x) {
  std::size_t step = 1, low = from, high = from;
  while (high < hi && series.Point(high).x < x) {
    low = high + 1;
    high = std::min(hi, high + step);
    step *= 2;
  }
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (series.Point(mid).x < x) low = mid + 1;
    else high = mid;
  }
  return low;
}

}  // namespace

EnvelopeResult BuildEnvelopeFromSummary(const series::Series& series, std::size_t lo, std::size_t hi,
                                        const ColumnMap& map, EnvelopeColumn* out) {
  EnvelopeResult r;
  const double daysPerColumn = 1.0 / map.columnsPerDay;
  int previous = -1;
  for (std::size_t i = lo; i < hi;) {
    // A column opens at a point with a finite value; the others are gaps.
    const series::SeriesPoint* p = &series.Point(i);
    if (!std::isfinite(p->y)) {
      ++i;
      continue;
    }
    int column = map.ColumnOf(p->x);
    if (previous >= 0 && column <= previous) column = std::min(previous + 1, map.columns - 1);
    const std::size_t end = column + 1 >= map.columns
                                ? hi
                                : FirstAtOrAfter(series, i + 1, hi, map.x0 + (column + 0.5) * daysPerColumn);
    const series::ValueRange values = series.Values(i, end);  // includes p's
    std::size_t lastAt = end - 1;
    while (!std::isfinite(series.Point(lastAt).y)) --lastAt;  // stops at p at the latest
    const series::SeriesPoint& last = series.Point(lastAt);
    out[r.count++] = EnvelopeColumn{column, p->y, last.y, values.low, values.high,
                                    p->color, last.color, true};
    r.low = r.count == 1 ? values.low : std::min(r.low, values.low);
    r.high = r.count == 1 ? values.high : std::max(r.high, values.high);
    previous = column;
    i = end;
  }
  r.anyValue = r.count > 0;
  return r;
}

}  // namespace velnoris::chart
