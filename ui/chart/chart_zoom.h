#pragma once
// The percent zoom of an axis range: what the view shows of its automatic ranges at the
// percentage the engine's zoom commands give it. The percentage itself, its steps and bounds
// belong to the engine (engine/chart_commands). No Qt here, so the rule can be checked alone.

namespace velnoris::chart {

// The percentage at which an axis shows its automatic range unchanged.
constexpr int kWholeRangePercent = 100;
// The narrowest range an axis is zoomed to.
constexpr double kZoomMinWidth = 1e-10;

struct AxisRange {
  double min = 0.0;
  double max = 0.0;
  bool operator==(const AxisRange&) const = default;
};

// The range an axis shows at `percent` of its automatic range [min, max]:
// d = (max - min) * (percent - 100) / 100, shown [min + d, max - d]; crossed bounds (above
// 150 %) are swapped, and a range narrower than kZoomMinWidth is widened above its lower bound.
AxisRange PercentZoom(AxisRange automatic, int percent);

}  // namespace velnoris::chart
