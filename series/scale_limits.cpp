/*
 * Counts, over the visible series, the points whose time or value the axes cannot place, reading
 * each series run by run.
 */
#include "series/scale_limits.h"

namespace velnoris::series {

std::size_t CountPointsOutOfScale(const ChartSeries& series) {
  std::size_t count = 0;
  for (int c = 0; c < kSeriesCount; ++c) {
    const Series& s = series[c];
    if (!s.Visible) continue;
    for (std::size_t i = 0, n = s.Count(); i < n;) {
      const auto run = s.Run(i, n);
      for (const SeriesPoint& p : run) {
        if (std::isnan(p.y)) continue;  // a gap, written so on purpose
        // An infinite y passes the NaN test above and is counted here, as is a NaN time.
        if (!FitsScale(p)) ++count;
      }
      i += run.size();
    }
  }
  return count;
}

}  // namespace velnoris::series
