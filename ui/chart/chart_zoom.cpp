/*
 * Narrows or widens a range by moving both bounds equally.
 */
#include "ui/chart/chart_zoom.h"

#include <utility>

namespace velnoris::chart {

AxisRange PercentZoom(AxisRange automatic, int percent) {
  // For 0..10, 120 % gives d = 2 and 2..8; 80 % gives -2..12.
  const double d = (automatic.max - automatic.min) * (percent - kWholeRangePercent) / 100.0;
  AxisRange shown{automatic.min + d, automatic.max - d};
  if (shown.min > shown.max) std::swap(shown.min, shown.max);
  if (shown.max - shown.min < kZoomMinWidth) shown.max = shown.min + kZoomMinWidth;
  return shown;
}

}  // namespace velnoris::chart
