/*
 * Answers mouse questions from a painted chart's geometry: legend hits by box, axis values by
 * linear scaling.
 */
#include "ui/chart/chart_frame.h"

#include <algorithm>

namespace velnoris::chart {

int ChartFrame::LegendChannelAt(QPoint p) const {
  const int n = std::clamp(legendShown, 0, series::kSeriesCount);
  for (int i = 0; i < n; ++i) {
    if (entries[static_cast<std::size_t>(i)].box.contains(p))
      return entries[static_cast<std::size_t>(i)].channel;
  }
  return -1;
}

double ChartFrame::DaysPerPixel() const {
  // A plot 101 pixels wide has 100 steps, so x.max falls on plot.right(); the floor of 1 avoids
  // dividing by zero.
  return (x.max - x.min) / std::max(1, plot.width() - 1);
}

double ChartFrame::UnitsPerPixel() const {
  return (y.max - y.min) / std::max(1, plot.height() - 1);
}

double ChartFrame::TimeAt(double px) const { return x.min + (px - plot.left()) * DaysPerPixel(); }

// Pixel rows grow downwards, hence the distance up from the bottom.
double ChartFrame::ValueAt(double py) const { return y.min + (plot.bottom() - py) * UnitsPerPixel(); }

}  // namespace velnoris::chart
