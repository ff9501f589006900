#include "ui/chart/envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velnoris::chart {

EnvelopeResult BuildEnvelope(const Series& series, std::size_t lo, std::size_t hi,
                             const ColumnMap& map, EnvelopeColumn* out) {
  EnvelopeResult r;
  EnvelopeColumn* col = nullptr;  // the column being filled
  double boundary = 0.0;          // points from this time on belong to a later column
  std::size_t lowAt = 0, highAt = 0;
  const double daysPerColumn = 1.0 / map.columnsPerDay;
  auto close = [&] {
    if (col != nullptr) col->lowFirst = lowAt <= highAt;
  };
  // The points are read in order, each compared with the column's right edge only: a column
  // is computed once per column, not once per point.
  for (std::size_t i = lo; i < hi; ++i) {
    const SeriesPoint& p = series.Point(i);
    if (!std::isfinite(p.y)) continue;
    if (col == nullptr || p.x >= boundary) {
      close();
      // Rounding may disagree at an edge: columns still only move right, by one at least.
      int c = map.ColumnOf(p.x);
      if (col != nullptr && c <= col->column) c = std::min(col->column + 1, map.columns - 1);
      boundary = c + 1 >= map.columns ? std::numeric_limits<double>::infinity()
                                      : map.x0 + (c + 0.5) * daysPerColumn;
      col = &out[r.count++];
      *col = EnvelopeColumn{c, p.y, p.y, p.y, p.y, p.color, p.color, true};
      lowAt = highAt = i;
      continue;
    }
    col->last = p.y;
    col->lastColor = p.color;
    if (p.y < col->low) {
      col->low = p.y;
      lowAt = i;
    } else if (p.y > col->high) {
      col->high = p.y;
      highAt = i;
    }
  }
  close();
  for (std::size_t k = 0; k < r.count; ++k) {
    r.low = k == 0 ? out[k].low : std::min(r.low, out[k].low);
    r.high = k == 0 ? out[k].high : std::max(r.high, out[k].high);
  }
  r.anyValue = r.count > 0;
  return r;
}

}  // namespace velnoris::chart
