// The chart view under the mouse: the cursor and what is drawn over the kept image for it (its
// line, the nearest trace, the lane's scale), the wheel over the plot, the drag on the time
// axis, and a zoomed view that moves with a running capture.
#include <QWheelEvent>
#include <cstdlib>

#include "engine/chart_follow.h"
#include "ui/chart/chart_view.h"
#include "ui/chart/chart_wheel.h"

namespace velnoris::chart {

namespace {
constexpr int kClickSlopPx = 3;  // as for the rectangle: a shorter drag is a click
}  // namespace

void ChartView::DrawOverlay(QPainter& painter) {
  if (drag_ == Drag::Zoom || drag_ == Drag::TimeAxis) {
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QRect band = QRect(dragStart_, dragNow_).normalized();
    if (drag_ == Drag::TimeAxis) band = QRect(QPoint(band.left(), frame_.plot.top()), QPoint(band.right(), frame_.plot.bottom()));
    painter.drawRect(band);
  }
  if (!cursor_.inPlot || !frame_.hasRanges) return;
  if (highlight_ >= 0 && highlight_ < series::kSeriesCount && series_[highlight_].Visible) {
    if (highlightStale_) {
      highlightLine_ = TracePolyline(series_[highlight_], frame_);
      highlightStale_ = false;
    }
    DrawHighlightedTrace(painter, frame_, highlightLine_, series_[highlight_].Color);
  }
  DrawCursorLine(painter, frame_, cursor_.x);
  DrawLaneScale(painter, frame_, laneScale_);
}

void ChartView::UpdateCursor(QPoint p) {
  const bool inPlot = frame_.hasRanges && frame_.InPlot(p);
  if (!inPlot && !cursor_.inPlot) return;  // nothing to do while the mouse is elsewhere
  cursor_.inPlot = inPlot;
  if (inPlot) {
    cursor_.at = p;
    cursor_.x = p.x();
    cursor_.time = frame_.TimeAt(p.x());
    cursor_.value = frame_.ValueAt(p.y());
  }
  emit cursorChanged();
}

void ChartView::SetCursorHighlight(int channel, LaneScale lane) {
  if (channel == highlight_ && lane.lane == laneScale_.lane && lane.digital == laneScale_.digital) return;
  if (channel != highlight_) highlightStale_ = true;
  highlight_ = channel;
  laneScale_ = lane;
  update();
}

void ChartView::leaveEvent(QEvent* event) {
  if (cursor_.inPlot) {
    cursor_.inPlot = false;
    emit cursorChanged();
    update();
  }
  QWidget::leaveEvent(event);
}

void ChartView::AnchorAtNewest() {
  double newest = 0.0;
  if (NewestShownTime(series_, newest)) zoom_.Anchor(newest);
}

void ChartView::FollowCapture() {
  if (!zoom_.View().zoomed || !followsCapture_ || !followsCapture_()) return;
  double newest = 0.0;
  if (NewestShownTime(series_, newest)) zoom_.Follow(newest);
}

void ChartView::ShowRangesFollowing(AxisRange x, AxisRange y) {
  zoom_.ShowRanges(x, y);
  AnchorAtNewest();
}

AxisRange ChartView::ShownTime() const { return zoom_.View().zoomed ? zoom_.View().x : frame_.x; }
AxisRange ChartView::ShownValues() const { return zoom_.View().zoomed ? zoom_.View().y : frame_.y; }

bool ChartView::InTimeAxis(QPoint p) const {
  return p.x() >= frame_.plot.left() && p.x() <= frame_.plot.right() && p.y() > frame_.plot.bottom() &&
         p.y() <= frame_.target.bottom();
}

// A drag to the right on the time axis shows that time only; a drag to the left undoes the
// mouse zoom, as the rectangle does.
void ChartView::FinishTimeAxisDrag(QPoint end) {
  const int dx = end.x() - dragStart_.x();
  if (std::abs(dx) < kClickSlopPx) return;
  if (dx < 0) {
    zoom_.CancelZoom();
    return;
  }
  const int left = std::max(dragStart_.x(), frame_.plot.left());
  const int right = std::min(end.x(), frame_.plot.right());
  const AxisRange x{frame_.TimeAt(left), frame_.TimeAt(right)};
  if (x.max > x.min) ShowRangesFollowing(x, ShownValues());
}

// Over the plot: the wheel zooms time around the cursor, Ctrl+wheel the values, Shift+wheel
// moves time; each only while the zoom switch allows it. Zoomed out to the whole span again, the
// view goes back to the automatic ranges that follow new points.
bool ChartView::WheelOverPlot(QWheelEvent* event) {
  const QPoint p = event->position().toPoint();
  if (!frame_.hasRanges || !frame_.InPlot(p)) return false;
  const QPoint delta = event->angleDelta();
  const double notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
  if (notches == 0.0) return true;
  const Qt::KeyboardModifiers mods = event->modifiers();
  const AxisRange x = ShownTime(), y = ShownValues();
  // The automatic time range reads two points a series; the value range (Ctrl, zooming out
  // only) reads every point.
  AxisRange wholeTime = x;
  AutomaticTimeRange(series_, wholeTime);
  if (mods & Qt::ShiftModifier) {
    if (!zoom_.AllowPanning()) return true;
    ShowRangesFollowing(PanBy(x, notches), y);
  } else if (mods & Qt::ControlModifier) {
    if (!zoom_.AllowZoom()) return true;
    const AxisRange zoomed = ZoomAround(y, frame_.ValueAt(p.y()), notches);
    if (notches < 0 && CoversWholeSpan(x, wholeTime) && CoversWholeSpan(zoomed, AutomaticRanges(series_).y))
      zoom_.CancelZoom();
    else ShowRangesFollowing(x, zoomed);
  } else {
    if (!zoom_.AllowZoom()) return true;
    const AxisRange zoomed = ZoomAround(x, frame_.TimeAt(p.x()), notches);
    if (notches < 0 && CoversWholeSpan(zoomed, wholeTime)) zoom_.CancelZoom();
    else ShowRangesFollowing(zoomed, y);
  }
  RequestRepaint();
  return true;
}

}  // namespace velnoris::chart
