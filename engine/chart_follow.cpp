/*
 * Slides a zoomed time window along with a capture, by as much as the newest visible point has
 * advanced since the last anchoring.
 */
#include "engine/chart_follow.h"

#include "engine/capture_state.h"

namespace velnoris {

bool ChartFollowsCapture(const CaptureState& capture) { return capture.CaptureRunning; }

bool NewestShownTime(const series::ChartSeries& series, double& newest) {
  bool any = false;
  for (int c = 0; c < series::kSeriesCount; ++c) {
    const series::Series& s = series[c];
    if (!s.Visible || s.Count() == 0) continue;
    const double last = s.Point(s.Count() - 1).x;
    // The first series with points overwrites whatever value the caller passed in.
    if (!any || last > newest) newest = last;
    any = true;
  }
  return any;
}

bool FollowNewest(FollowedWindow& window, double newest) {
  const bool moves = window.anchored && newest > window.anchor;
  if (moves) {
    // With anchor 20 and newest 23, a window of 5 to 15 becomes 8 to 18.
    const double by = newest - window.anchor;
    window.min += by;
    window.max += by;
  }
  window.anchored = true;
  window.anchor = newest;
  return moves;
}

}  // namespace velnoris
