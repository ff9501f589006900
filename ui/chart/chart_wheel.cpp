/*
 * Plain range arithmetic for zooming and panning: each function returns a new range, and none
 * clamps it to the data.
 */
#include "ui/chart/chart_wheel.h"

#include <cmath>

namespace velnoris::chart {

AxisRange ZoomAround(AxisRange shown, double at, double notches) {
  // One notch around 5 turns 0..10 into 1..9; minus one gives -1.25..11.25.
  const double share = std::pow(kWheelZoomPerNotch, notches);
  AxisRange r{at - (at - shown.min) * share, at + (shown.max - at) * share};
  if (r.max - r.min < kZoomMinWidth) r.max = r.min + kZoomMinWidth;
  return r;
}

AxisRange PanBy(AxisRange shown, double notches) {
  const double by = (shown.max - shown.min) * kWheelPanPerNotch * notches;
  return {shown.min - by, shown.max - by};
}

bool CoversWholeSpan(AxisRange shown, AxisRange automatic) {
  const double whole = automatic.max - automatic.min;
  // The tolerance accepts a span that rounding left slightly short.
  return shown.max - shown.min >= whole * (1.0 - 1e-9);
}

}  // namespace velnoris::chart
