#pragma once
// What the wheel and a drag on the time axis do to the shown ranges. No Qt here.
#include "ui/chart/chart_zoom.h"

namespace velnoris::chart {

// Each notch (120 eighths of a degree) towards the user narrows the range to this share around
// the cursor; away from the user widens it as much.
constexpr double kWheelZoomPerNotch = 0.8;
// Shift+wheel moves time by this share of the shown span per notch.
constexpr double kWheelPanPerNotch = 0.1;

// The range zoomed around `at` (which keeps its place on the axis) by `notches` (positive:
// zoom in, fractions allowed). A range narrower than kZoomMinWidth is widened above its lower
// bound, as the percent zoom does.
AxisRange ZoomAround(AxisRange shown, double at, double notches);
// The range moved by `notches` tenths of its span: positive notches go back in time.
AxisRange PanBy(AxisRange shown, double notches);
// True when a zoomed-out range shows all of the automatic one's span again: the view then goes
// back to the automatic ranges, as at 100 %.
bool CoversWholeSpan(AxisRange shown, AxisRange automatic);

}  // namespace velnoris::chart
