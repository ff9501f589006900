#pragma once
// What the chart shows besides the points: the axis ranges (automatic, or fixed by a zoom or a
// pan) and the first legend entry when the legend scrolls. No Qt here.
#include "series/chart_series.h"
#include "ui/chart/chart_zoom.h"

namespace velnoris::chart {

struct ChartViewState {
  // false: both axes follow the automatic ranges of the shown series, as new points arrive.
  // true: the axes show x and y whatever arrives (a zoom command other than 100 %, a mouse
  // zoom, a pan).
  bool zoomed = false;
  AxisRange x;  // time, days since 1899-12-30
  AxisRange y;  // lane + value
  int legendFirst = 0;  // index among the legend entries of the first one drawn
  // When not zoomed: true shows the time range x (a following chart laid on whole columns, see
  // TimeGrid) with the values still automatic; false shows the points' own time range.
  bool timeFixed = false;
};

struct ChartRanges {
  bool hasData = false;  // some shown series holds a point
  AxisRange x;
  AxisRange y;
};

// The automatic ranges over the shown series: from the earliest to the latest time, from the
// lowest to the highest value. A range of zero width is widened (time by one second after its
// value, values by half a unit each side) so that it can be drawn. Reads the first and last
// point and the summary of the values of each shown series.
ChartRanges AutomaticRanges(const series::ChartSeries& series);
// Only the time range (first and last point of each shown series).
bool AutomaticTimeRange(const series::ChartSeries& series, AxisRange& x);
// Only the value range (from the summary of each shown series' values), widened.
AxisRange AutomaticValueRange(const series::ChartSeries& series);
// The widening of a zero-width automatic range.
AxisRange WidenedTimeRange(AxisRange x);
AxisRange WidenedValueRange(AxisRange y);

}  // namespace velnoris::chart
