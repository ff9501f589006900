#pragma once
// What one paint of the chart drew and where: the plot area and its axis ranges, the legend and
// its entries. The view maps the mouse through the frame it last painted; tests read it too.
#include <QPoint>
#include <QRect>
#include <array>
#include <cstddef>

#include "series/chart_series.h"
#include "ui/chart/chart_zoom.h"

namespace velnoris::chart {

struct LegendEntry {
  int channel = -1;
  QRect box;  // symbol and title
};

struct ChartFrame {
  QRect target;
  // The pixels the data is mapped onto: time x.min at plot.left(), x.max at plot.right(),
  // value y.min at plot.bottom(), y.max at plot.top().
  QRect plot;
  bool hasRanges = false;  // false: nothing to show, no axis labels were drawn
  AxisRange x, y;

  QRect legend;          // empty when no series is shown
  int legendTotal = 0;   // shown series, each one entry
  int legendFirst = 0;   // index of the first entry drawn
  int legendShown = 0;   // entries drawn: fewer than legendTotal when the legend scrolls
  std::array<LegendEntry, series::kSeriesCount> entries{};  // [0, legendShown)

  std::size_t pointsVisited = 0;  // points read from the store by this paint

  // The channel of the legend entry under p; -1 elsewhere.
  int LegendChannelAt(QPoint p) const;
  bool InLegend(QPoint p) const { return legend.contains(p); }
  bool InPlot(QPoint p) const { return plot.contains(p); }
  // Pixel to axis value through this frame's mapping (valid when hasRanges).
  double TimeAt(double px) const;
  double ValueAt(double py) const;
  double DaysPerPixel() const;
  double UnitsPerPixel() const;
};

}  // namespace velnoris::chart
