#include "ui/chart/chart_view.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstdlib>

#include "common/cp1252.h"
#include "engine/chart_follow.h"
#include "ui/chart/chart_renderer.h"
#include "ui/chart/chart_wheel.h"

#include <time.h>

#include <algorithm>

namespace velnoris::chart {

namespace {
constexpr int kFrameMs = 16;      // one screen frame at 60 Hz
// A slow paint (a small machine, a huge window, a fast capture) waits this many times what it
// cost before the next: its processor time over every thread (the traces are drawn by several)
// or its length, whichever is more. Repainting then takes at most about a seventh of a core; a
// window of all 128 inputs of a 10 ms capture still repaints some 16 times a second.
constexpr qint64 kPaintShare = 6;

// Processor time of the whole process so far, in milliseconds.
qint64 ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
constexpr int kClickSlopPx = 3;   // a drag shorter than this is a click
constexpr int kWheelEntries = 3;  // legend entries scrolled per wheel notch

QString FromCp1252(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

bool SameView(const ChartViewState& a, const ChartViewState& b) {
  return a.zoomed == b.zoomed && a.x == b.x && a.y == b.y && a.legendFirst == b.legendFirst;
}
}  // namespace

ChartView::ChartView(const velnoris::ChartSeries& series, QWidget* parent)
    : QWidget(parent), series_(series) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(160, 120);
  setMouseTracking(true);  // the cursor readout follows the mouse without a button held
  setAccessibleName(QStringLiteral("Graphique"));
  UpdateDescription();
  frameTimer_.setInterval(kFrameMs);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &ChartView::RepaintIfChanged);
}

void ChartView::RequestRepaint() { dirty_ = true; }

void ChartView::RepaintIfChanged() {
  if (!dirty_ && series_.Revision() == paintedRevision_) return;
  if (sincePaint_.isValid() && sincePaint_.elapsed() < kPaintShare * lastPaintMs_) return;
  update();
}

void ChartView::showEvent(QShowEvent* event) {
  frameTimer_.start();
  QWidget::showEvent(event);
}

void ChartView::hideEvent(QHideEvent* event) {
  frameTimer_.stop();  // nothing to poll while nothing shows
  QWidget::hideEvent(event);
}

void ChartView::Render(QPainter& painter, const QRect& target) const {
  RenderChart(painter, target, series_, zoom_.View());
}

void ChartView::paintEvent(QPaintEvent*) {
  FollowCapture();
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  // Only the cursor or the zoom rectangle moved: the kept image is drawn again under them.
  if (!dirty_ && series_.Revision() == paintedRevision_ && canvas_.size() == pixels &&
      paintedSize_ == size() && SameView(paintedView_, zoom_.View())) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), canvas_);
    DrawOverlay(painter);
    return;
  }
  QElapsedTimer paintTime;
  paintTime.start();
  const qint64 cpuBefore = ProcessCpuMs();
  paintedRevision_ = series_.Revision();
  dirty_ = false;
  // Drawn into an image first: an image is drawn in parallel bands, a widget by one painter.
  if (canvas_.size() != pixels) {
    canvas_ = QImage(pixels, QImage::Format_RGB32);
    canvas_.setDevicePixelRatio(ratio);
  }
  {
    QPainter onCanvas(&canvas_);
    RenderChart(onCanvas, rect(), series_, zoom_.View(), &frame_);
  }
  paintedView_ = zoom_.View();
  paintedSize_ = size();
  highlightStale_ = true;
  // The chart moved under a still mouse (a capture, a zoom): the readout follows it.
  if (cursor_.inPlot) {
    UpdateCursor(cursor_.at);
  }
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), canvas_);
  DrawOverlay(painter);
  UpdateDescription();
  lastPaintMs_ = std::max(paintTime.elapsed(), ProcessCpuMs() - cpuBefore);
  sincePaint_.start();
}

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
  if (highlight_ >= 0 && highlight_ < kSeriesCount && series_[highlight_].Visible) {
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

void ChartView::UpdateDescription() {
  const QString text = QStringLiteral("Graphique des relevés: %1 tracés affichés, zoom %2 %")
                           .arg(frame_.legendTotal)
                           .arg(zoom_.CurrentZoom());
  if (text == description_) return;
  description_ = text;
  setAccessibleDescription(text);
  QAccessibleEvent event(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&event);
}

// ---- zoom commands

void ChartView::AfterZoomChange() {
  AnchorAtNewest();
  update();
  emit zoomHintsChanged();
}

void ChartView::ApplyZoom(int percent, bool rezoom) {
  zoom_.ApplyZoom(percent, rezoom, rezoom ? AutomaticRanges(series_) : ChartRanges{});
  AfterZoomChange();
}

void ChartView::ZoomIn() {
  zoom_.ZoomIn(AutomaticRanges(series_));
  AfterZoomChange();
}

void ChartView::ZoomOut() {
  zoom_.ZoomOut(AutomaticRanges(series_));
  AfterZoomChange();
}

void ChartView::ZoomReset() {
  zoom_.ZoomReset();
  AfterZoomChange();
}

void ChartView::SetZoomSwitch(bool ticked) {
  zoom_.SetZoomSwitch(ticked);
  if (ticked) return;
  drag_ = Drag::None;  // a drag under way ends with the permission
  AfterZoomChange();   // unticking has reset the zoom
}

QString ChartView::ZoomInHint() const { return FromCp1252(zoom_.ZoomInHintText()); }
QString ChartView::ZoomOutHint() const { return FromCp1252(zoom_.ZoomOutHintText()); }
QString ChartView::ZoomResetHint() { return FromCp1252(chart::ZoomResetHint()); }
QString ChartView::ZoomInCaption() { return FromCp1252(chart::ZoomInCaption()); }
QString ChartView::ZoomOutCaption() { return FromCp1252(chart::ZoomOutCaption()); }

// ---- mouse

void ChartView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  drag_ = Drag::None;
  if (event->button() == Qt::LeftButton && frame_.InLegend(p)) {
    drag_ = Drag::Legend;
  } else if (event->button() == Qt::LeftButton && zoom_.AllowZoom() && frame_.hasRanges &&
             frame_.InPlot(p)) {
    drag_ = Drag::Zoom;
  } else if (event->button() == Qt::LeftButton && zoom_.AllowZoom() && frame_.hasRanges &&
             InTimeAxis(p)) {
    drag_ = Drag::TimeAxis;
  } else if (event->button() == Qt::RightButton && zoom_.AllowPanning() && frame_.hasRanges &&
             frame_.InPlot(p)) {
    drag_ = Drag::Pan;
    dragFrame_ = frame_;
  }
  // A click on a series (or anywhere else) does nothing.
  dragStart_ = dragNow_ = p;
  event->accept();
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint before = dragNow_;
  dragNow_ = event->position().toPoint();
  if (drag_ == Drag::Zoom || drag_ == Drag::TimeAxis) {
    update();
  } else if (drag_ == Drag::Pan && zoom_.AllowPanning()) {
    // The drawing follows the mouse: the ranges move the other way, by this move's share (the
    // view may have moved with the capture since the last one).
    const double dx = (dragNow_.x() - before.x()) * dragFrame_.DaysPerPixel();
    const double dy = (dragNow_.y() - before.y()) * dragFrame_.UnitsPerPixel();
    if (dragNow_ != before) {
      if (!zoom_.View().zoomed) zoom_.ShowRanges(dragFrame_.x, dragFrame_.y);
      const ChartViewState& v = zoom_.View();
      zoom_.ShowRanges({v.x.min - dx, v.x.max - dx}, {v.y.min + dy, v.y.max + dy});
      AnchorAtNewest();
      update();
    }
  }
  const bool wasInPlot = cursor_.inPlot;
  if (drag_ == Drag::None) UpdateCursor(dragNow_);
  if (wasInPlot || cursor_.inPlot) update();  // the cursor's line moved, came or went
  event->accept();
}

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

void ChartView::FinishZoomDrag(QPoint end) {
  const int dx = end.x() - dragStart_.x(), dy = end.y() - dragStart_.y();
  if (std::abs(dx) < kClickSlopPx && std::abs(dy) < kClickSlopPx) return;
  if (dx > 0 && dy > 0 && frame_.hasRanges) {
    const QRect r = QRect(dragStart_, end).intersected(frame_.plot);
    const AxisRange x{frame_.TimeAt(r.left()), frame_.TimeAt(r.right())};
    const AxisRange y{frame_.ValueAt(r.bottom()), frame_.ValueAt(r.top())};
    if (x.max > x.min && y.max > y.min) ShowRangesFollowing(x, y);
  } else {
    zoom_.CancelZoom();  // dragging back (up or to the left) undoes the mouse zoom
  }
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const Drag drag = drag_;
  drag_ = Drag::None;
  if (drag == Drag::Legend && event->button() == Qt::LeftButton && frame_.InLegend(p)) {
    if (legendClick_) legendClick_(frame_.LegendChannelAt(dragStart_));
  } else if (drag == Drag::Zoom && event->button() == Qt::LeftButton && zoom_.AllowZoom()) {
    FinishZoomDrag(p);
    update();
  } else if (drag == Drag::TimeAxis && event->button() == Qt::LeftButton && zoom_.AllowZoom()) {
    FinishTimeAxisDrag(p);
    update();
  }
  event->accept();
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
  update();
  return true;
}

void ChartView::wheelEvent(QWheelEvent* event) {
  const QPoint p = event->position().toPoint();
  if (WheelOverPlot(event)) {
    event->accept();
    return;
  }
  if (!frame_.InLegend(p) || frame_.legendShown >= frame_.legendTotal) return QWidget::wheelEvent(event);
  const int notches = event->angleDelta().y() / 120;
  ChartViewState& view = zoom_.View();
  view.legendFirst = std::clamp(frame_.legendFirst - notches * kWheelEntries, 0,
                                frame_.legendTotal - frame_.legendShown);
  update();
  event->accept();
}

}  // namespace velnoris::chart
