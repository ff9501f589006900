#include "ui/chart/chart_view_state.h"
#include "chart/scale_limits.h"

#include <algorithm>
#include <cmath>

namespace velnoris::chart {

namespace {
constexpr double kOneSecond = 1.0 / 86400.0;
}

AxisRange WidenedTimeRange(AxisRange x) {
  if (x.max > x.min) return x;
  return {x.min, x.min + kOneSecond};
}

AxisRange WidenedValueRange(AxisRange y) {
  if (y.max > y.min) return y;
  return {y.min - 0.5, y.max + 0.5};
}

bool AutomaticTimeRange(const ChartSeries& series, AxisRange& x) {
  bool any = false;
  for (int c = 0; c < kSeriesCount; ++c) {
    const Series& s = series[c];
    if (!s.Visible || s.Count() == 0) continue;
    // Times in ascending order: those the axis cannot write are at either end.
    std::size_t lo = 0, hi = s.Count();
    while (lo < hi && !FitsTimeScale(s.Point(lo).x)) ++lo;
    while (hi > lo && !FitsTimeScale(s.Point(hi - 1).x)) --hi;
    if (lo == hi) continue;
    const double first = s.Point(lo).x, last = s.Point(hi - 1).x;
    x.min = any ? std::min(x.min, first) : first;
    x.max = any ? std::max(x.max, last) : last;
    any = true;
  }
  if (any) x = WidenedTimeRange(x);
  return any;
}

ChartRanges AutomaticRanges(const ChartSeries& series) {
  ChartRanges r;
  r.hasData = AutomaticTimeRange(series, r.x);
  if (!r.hasData) return r;
  bool any = false;
  for (int c = 0; c < kSeriesCount; ++c) {
    const Series& s = series[c];
    if (!s.Visible) continue;
    for (std::size_t i = 0, n = s.Count(); i < n; ++i) {
      const SeriesPoint& p = s.Point(i);
      if (!FitsScale(p)) continue;  // a gap in the trace, not a bound of the axis
      const double y = p.y;
      if (!any) r.y = {y, y};
      else {
        r.y.min = std::min(r.y.min, y);
        r.y.max = std::max(r.y.max, y);
      }
      any = true;
    }
  }
  r.y = WidenedValueRange(r.y);
  return r;
}

}  // namespace velnoris::chart
