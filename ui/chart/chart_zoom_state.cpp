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
}

void ZoomState::SetZoomSwitch(bool ticked) {
  zoomSwitch_ = ticked;
  allowZoom_ = ticked;
  allowPanning_ = ticked;
  if (!ticked) ZoomReset();
}

}  // namespace velnoris::chart
