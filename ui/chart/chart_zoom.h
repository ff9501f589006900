#pragma once
// The chart's zoom arithmetic: the percentage steps of the zoom commands, the percent zoom of an
// axis range and the hint texts of the two stepping commands. No Qt here, so the rules can be
// checked on their own.
#include <string>

namespace velnoris::chart {

constexpr int kZoomDefault = 100;
constexpr int kZoomMin = 10;
constexpr int kZoomMax = 800;
constexpr int kZoomStep = 5;
// The narrowest range an axis is zoomed to.
constexpr double kZoomMinWidth = 1e-10;

struct AxisRange {
  double min = 0.0;
  double max = 0.0;
  bool operator==(const AxisRange&) const = default;
};

// "Zoom avant": one step up unless the percentage is already at its ceiling.
int ZoomInStep(int current);
// "Zoom arrière": one step down unless the percentage is already at its floor.
int ZoomOutStep(int current);

// The range an axis shows at `percent` of its automatic range [min, max]:
// d = (max - min) * (percent - 100) / 100, shown [min + d, max - d]; crossed bounds (above
// 150 %) are swapped, and a range narrower than kZoomMinWidth is widened above its lower bound.
AxisRange PercentZoom(AxisRange automatic, int percent);

// Hints of the stepping commands, two lines joined by a lone carriage return:
// "Zoom avant\rActuellement: 105 %". Texts are cp1252 bytes.
std::string ZoomInHint(int percent);
std::string ZoomOutHint(int percent);
// The reset command's hint, equal to its caption: "Reset du zoom (à 100 %)".
std::string ZoomResetHint();
std::string ZoomInCaption();
std::string ZoomOutCaption();

}  // namespace velnoris::chart
