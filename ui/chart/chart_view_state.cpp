#include "ui/chart/chart_view_state.h"
#include "series/scale_limits.h"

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

bool AutomaticTimeRange(const series::ChartSeries& series, AxisRange& x) {
  bool any = false;
  for (int c = 0; c < series::kSeriesCount; ++c) {
    const series::Series& s = series[c];
    if (!s.Visible || s.Count() == 0) continue;
    // Times in ascending order: those the axis cannot write are at either end.
    std::size_t lo = 0, hi = s.Count();
    while (lo < hi && !series::FitsTimeScale(s.Point(lo).x)) ++lo;
    while (hi > lo && !series::FitsTimeScale(s.Point(hi - 1).x)) --hi;
    if (lo == hi) continue;
    const double first = s.Point(lo).x, last = s.Point(hi - 1).x;
    x.min = any ? std::min(x.min, first) : first;
    x.max = any ? std::max(x.max, last) : last;
    any = true;
  }
  if (any) x = WidenedTimeRange(x);
  return any;
}

AxisRange AutomaticValueRange(const series::ChartSeries& series) {
  AxisRange y;
  bool any = false;
  for (int c = 0; c < series::kSeriesCount; ++c) {
    const series::Series& s = series[c];
    if (!s.Visible) continue;
    // From the summary of the values: a few hundred reads however long the series.
    const series::ValueRange v = s.Values(0, s.Count());
    if (!v.any) continue;  // values that do not fit the scale are gaps, not bounds
    y = any ? AxisRange{std::min(y.min, v.low), std::max(y.max, v.high)} : AxisRange{v.low, v.high};
    any = true;
  }
  return WidenedValueRange(y);
}

ChartRanges AutomaticRanges(const series::ChartSeries& series) {
  ChartRanges r;
  r.hasData = AutomaticTimeRange(series, r.x);
  if (r.hasData) r.y = AutomaticValueRange(series);
  return r;
}

}  // namespace velnoris::chart
