#include "ui/chart/chart_zoom_state.h"

namespace velnoris::chart {

void ZoomState::ApplyZoom(int percent, bool rezoom, const ChartRanges& automatic) {
  currentZoom_ = percent;  // the engine's zoom commands apply theirs through here
  if (rezoom) {
    CancelZoom();
    if (percent != kZoomDefault && automatic.hasData)
      ShowRanges(PercentZoom(automatic.x, percent), PercentZoom(automatic.y, percent));
  }
  zoomInHint_ = ZoomInHint(percent);
  zoomOutHint_ = ZoomOutHint(percent);
}

void ZoomState::ZoomIn(const ChartRanges& automatic) {
  currentZoom_ = ZoomInStep(currentZoom_);
  ApplyZoom(currentZoom_, true, automatic);
}

void ZoomState::ZoomOut(const ChartRanges& automatic) {
  currentZoom_ = ZoomOutStep(currentZoom_);
  ApplyZoom(currentZoom_, true, automatic);
}

void ZoomState::ZoomReset() {
  CancelZoom();
  currentZoom_ = kZoomDefault;
  ApplyZoom(kZoomDefault, false, ChartRanges{});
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
  view_.x = {window.min, window.max};
  anchored_ = window.anchored;
  anchor_ = window.anchor;
  return moved;
}

void ZoomState::SetZoomSwitch(bool ticked) {
  zoomSwitch_ = ticked;
  allowZoom_ = ticked;
  allowPanning_ = ticked;
  if (!ticked) ZoomReset();
}

}  // namespace velnoris::chart
