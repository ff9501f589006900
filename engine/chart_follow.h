#pragma once
// A zoomed chart during a capture: it keeps the span it shows and moves with the newest point,
// so that trimming the oldest points never leaves it looking at a time that no longer exists.
// The zoom commands and the switch (engine/chart_commands) decide what is zoomed; this decides
// where a zoomed time window goes while points arrive.
#include "series/chart_series.h"

namespace velnoris {

struct CaptureState;

// The shown time window of a zoomed chart and the newest time it was last placed against.
struct FollowedWindow {
  double min = 0.0;
  double max = 0.0;
  bool anchored = false;  // false: not placed yet; the next newest time anchors it
  double anchor = 0.0;
};

// True while the zoomed chart moves with the capture: a capture is running.
bool ChartFollowsCapture(const CaptureState& capture);
// The latest time among the shown series; false when none holds a point.
bool NewestShownTime(const series::ChartSeries& series, double& newest);
// Moves the window forward by as much as `newest` is later than its anchor, span unchanged, and
// anchors it at `newest`. A newest time earlier than the anchor (the chart was cleared) leaves
// the window where it is and anchors it anew. Returns true when the window moved.
bool FollowNewest(FollowedWindow& window, double newest);

}  // namespace velnoris
