/*
 * Computes zoom percentages, the axis ranges they show and the cp1252 texts of the commands,
 * keeping no state.
 */
#include "ui/chart/chart_zoom.h"

#include <utility>

namespace velnoris::chart {

int ZoomInStep(int current) { return current < kZoomMax ? current + kZoomStep : current; }

int ZoomOutStep(int current) { return current > kZoomMin ? current - kZoomStep : current; }

AxisRange PercentZoom(AxisRange automatic, int percent) {
  // For 0 to 100, 110 % gives d = 10 and shows 10 to 90; 50 % gives d = -50 and shows -50 to 150.
  const double d = (automatic.max - automatic.min) * (percent - 100) / 100.0;
  AxisRange shown{automatic.min + d, automatic.max - d};
  if (shown.min > shown.max) std::swap(shown.min, shown.max);
  // At 150 % both bounds meet at the midpoint.
  if (shown.max - shown.min < kZoomMinWidth) shown.max = shown.min + kZoomMinWidth;
  return shown;
}

std::string ZoomInCaption() { return "Zoom avant"; }
std::string ZoomOutCaption() { return "Zoom arri\xE8re"; }

std::string ZoomInHint(int percent) {
  return ZoomInCaption() + "\rActuellement: " + std::to_string(percent) + " %";
}

std::string ZoomOutHint(int percent) {
  return ZoomOutCaption() + "\rActuellement: " + std::to_string(percent) + " %";
}

std::string ZoomResetHint() { return "Reset du zoom (\xE0 100 %)"; }

}  // namespace velnoris::chart
