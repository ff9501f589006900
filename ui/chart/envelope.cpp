#include "ui/chart/envelope.h"

#include <algorithm>
#include <cmath>

namespace velnoris::chart {


EnvelopeResult BuildEnvelope(const Series& series, std::size_t lo, std::size_t hi,
                             const ColumnMap& map, EnvelopeColumn* out) {
  EnvelopeResult r;
  EnvelopeColumn* col = nullptr;  // the column being filled
  for (std::size_t i = lo; i < hi; ++i) {
    const SeriesPoint& p = series.Point(i);
    if (!std::isfinite(p.y)) continue;
    const int c = map.ColumnOf(p.x);
    if (col == nullptr || c != col->column) {
      col = &out[r.count++];
      *col = EnvelopeColumn{c, p.y, p.y, p.y, p.y, p.color, p.color, true};
    } else {
      col->last = p.y;
      col->lastColor = p.color;
      if (p.y < col->low) {
        col->low = p.y;
        col->lowFirst = false;  // the new low comes after the current high
      } else if (p.y > col->high) {
        col->high = p.y;
        col->lowFirst = true;
      }
    }
  }
  for (std::size_t k = 0; k < r.count; ++k) {
    r.low = k == 0 ? out[k].low : std::min(r.low, out[k].low);
    r.high = k == 0 ? out[k].high : std::max(r.high, out[k].high);
  }
  r.anyValue = r.count > 0;
  return r;
}

}  // namespace velnoris::chart
