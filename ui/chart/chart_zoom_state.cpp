/*
 * Switches the view between automatic and fixed ranges and carries a fixed one along in time;
 * since ShowRanges drops the anchor, Anchor has to be called after it.
 */
#include "ui/chart/chart_zoom_state.h"

namespace velnoris::chart {

void ZoomState::ApplyZoom(int percent, const ChartRanges& automatic) {
  appliedZoom_ = percent;
  // Cancelling first leaves the axes automatic at 100 % or without data.
  CancelZoom();
  if (percent != kWholeRangePercent && automatic.hasData)
    ShowRanges(PercentZoom(automatic.x, percent), PercentZoom(automatic.y, percent));
}

void ZoomState::ShowRanges(AxisRange x, AxisRange y) {
  view_.zoomed = true;
  view_.x = x;
  view_.y = y;
  anchored_ = false;
}

void ZoomState::Anchor(double newest) {
  if (!view_.zoomed) return;
  anchored_ = true;
  anchor_ = newest;
}

bool ZoomState::Follow(double newest) {
  if (!view_.zoomed) return false;
  FollowedWindow window{view_.x.min, view_.x.max, anchored_, anchor_};
  const bool moved = FollowNewest(window, newest);
  // Only the time window is written back; view_.y keeps its fixed range.
  view_.x = {window.min, window.max};
  anchored_ = window.anchored;
  anchor_ = window.anchor;
  return moved;
}

}  // namespace velnoris::chart
