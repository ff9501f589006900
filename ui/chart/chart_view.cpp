#include "ui/chart/chart_view.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWheelEvent>
#include <cstdlib>

#include "ui/chart/chart_renderer.h"
#include "ui/chart/raster_lines.h"

#include <algorithm>

namespace velnoris::chart {

namespace {
// Frames without a change after which the store is looked at less often: an idle window
// wakes four times a second, to no paint.
constexpr int kBusyFrames = 30;
constexpr uint32_t kIdlePollMs = 250;

const velnoris::Clock& DefaultClock() {
  static const velnoris::SystemClock clock;
  return clock;
}

// The screen's refresh period in whole milliseconds (a 60 Hz screen: 16 ms).
uint32_t FrameMsOf(const QScreen* screen) {
  const double hz = screen != nullptr ? screen->refreshRate() : 60.0;
  return static_cast<uint32_t>(1000.0 / std::clamp(hz > 0 ? hz : 60.0, 20.0, 480.0));
}
constexpr int kClickSlopPx = 3;   // a drag shorter than this is a click
constexpr int kWheelEntries = 3;  // legend entries scrolled per wheel notch

bool SameView(const ChartViewState& a, const ChartViewState& b) {
  return a.zoomed == b.zoomed && a.x == b.x && a.y == b.y && a.legendFirst == b.legendFirst;
}
}  // namespace

ChartView::ChartView(const velnoris::series::ChartSeries& series, QWidget* parent)
    : QWidget(parent), series_(series), clock_(&DefaultClock()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(160, 120);
  setMouseTracking(true);  // the cursor readout follows the mouse without a button held
  setAccessibleName(QStringLiteral("Graphique"));
  UpdateDescription();
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &ChartView::RepaintIfChanged);
}

void ChartView::ScheduleFrame(uint32_t waitMs) {
  if (isVisible()) frameTimer_.start(static_cast<int>(waitMs));
}

void ChartView::RequestRepaint() {
  dirty_ = true;
  idleFrames_ = 0;
  if (paintAsked_ || !isVisible()) return;
  // Sooner than the timer is set for (an idle window's slow look): at the next frame.
  const uint32_t wait = pacer_.MsToNextPaint(clock_->TickMs());
  if (!frameTimer_.isActive() || frameTimer_.remainingTime() > static_cast<int>(wait)) ScheduleFrame(wait);
}

void ChartView::RepaintIfChanged() {
  const uint32_t now = clock_->TickMs();
  const bool changed = dirty_ || series_.Revision() != paintedRevision_;
  idleFrames_ = changed ? 0 : idleFrames_ + 1;
  if (pacer_.ShouldPaint(now, changed)) {
    if (!paintAsked_) {
      emit frameDue();
      if (!TryMove()) update();
    }
    paintAsked_ = true;
    ScheduleFrame(pacer_.FrameMs());  // in case the paint never comes (hidden meanwhile)
  } else if (changed) {
    ScheduleFrame(std::max<uint32_t>(1, pacer_.MsToNextPaint(now)));
  } else {
    ScheduleFrame(idleFrames_ < kBusyFrames ? pacer_.FrameMs() : kIdlePollMs);
  }
}

void ChartView::showEvent(QShowEvent* event) {
  pacer_.SetFrameMs(FrameMsOf(screen()));
  ScheduleFrame(0);
  QWidget::showEvent(event);
}

void ChartView::hideEvent(QHideEvent* event) {
  frameTimer_.stop();  // nothing to look at while nothing shows
  paintAsked_ = false;
  QWidget::hideEvent(event);
}

void ChartView::Render(QPainter& painter, const QRect& target) const {
  // The time the window shows while it follows a capture; otherwise the zoom's view.
  const ChartViewState& view = shownView_.timeFixed && !zoom_.View().zoomed ? shownView_ : zoom_.View();
  RenderChart(painter, target, series_, view);
}

void ChartView::paintEvent(QPaintEvent* event) {
  FollowCapture();
  const uint32_t start = clock_->TickMs();
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  QPainter painter(this);
  const QImage* backing = RasterLines::ImageOf(painter);
  const bool direct = backing != nullptr && backing->devicePixelRatio() == ratio;
  if (movePending_) {
    movePending_ = false;
    // The plot was scrolled: the new parts, if nothing else asked for the whole chart since.
    // Where the platform did not scroll (or more was asked for), the region is wider than the
    // new parts: all of it is drawn again.
    QRegion parts;
    for (int i = 0; i < movePartCount_; ++i) parts += moveParts_[static_cast<std::size_t>(i)];
    if (direct && !cursor_.inPlot && drag_ == Drag::None && frame_.target == rect() &&
        series_.Edits() == movableEdits_ && SameView(paintedView_, zoom_.View()) &&
        event->region().subtracted(parts).isEmpty()) {
      dirty_ = false;
      RenderChartMoved(painter, rect(), series_, moveView_, frame_, moveParts_.data(), movePartCount_, &frame_);
      paintedRevision_ = series_.Revision();
      NoteMoved();
      FinishPaint(start);
      return;
    }
    dirty_ = true;  // what was scrolled is drawn again whole
  }
  // Only the cursor or the zoom rectangle moved: the kept image is drawn again under them.
  if (!dirty_ && series_.Revision() == paintedRevision_ && canvas_.size() == pixels &&
      paintedSize_ == size() && SameView(paintedView_, zoom_.View())) {
    painter.drawImage(QPoint(0, 0), canvas_);
    DrawOverlay(painter);
    return;
  }
  paintedRevision_ = series_.Revision();
  dirty_ = false;
  const ChartViewState view = ViewToShow();
  // With the mouse over the plot (or a drag), the cursor's line and the zoom rectangle move at
  // every mouse move over a chart that did not: the chart is then kept in an image of its own,
  // so those paints only copy it. Otherwise it goes straight into the window's backing store,
  // in its own pixel format: no image of our own to fill and copy over at every frame.
  const bool overlayMoves = cursor_.inPlot || drag_ != Drag::None;
  const bool onStore = !overlayMoves && direct;
  if (onStore) {
    RenderChart(painter, rect(), series_, view, &frame_);
    canvas_ = QImage();
  } else {
    // Drawn into an image first, as an image is drawn in parallel bands and a widget's other
    // devices (a grab into a pixmap) by one painter.
    if (canvas_.size() != pixels) {
      canvas_ = QImage(pixels, QImage::Format_RGB32);
      canvas_.setDevicePixelRatio(ratio);
    }
    {
      QPainter onCanvas(&canvas_);
      RenderChart(onCanvas, rect(), series_, view, &frame_);
    }
    painter.drawImage(QPoint(0, 0), canvas_);
  }
  paintedView_ = zoom_.View();
  paintedSize_ = size();
  NoteMovable(onStore && QRegion(rect()).subtracted(event->region()).isEmpty(), view);
  ++wholePaints_;
  highlightStale_ = true;
  // The chart moved under a still mouse (a capture, a zoom): the readout follows it.
  if (cursor_.inPlot) UpdateCursor(cursor_.at);
  DrawOverlay(painter);
  FinishPaint(start);
}

void ChartView::FinishPaint(uint32_t start) {
  UpdateDescription();
  paintAsked_ = false;
  const uint32_t end = clock_->TickMs();
  pacer_.Painted(start, end);
  ScheduleFrame(std::max<uint32_t>(1, pacer_.MsToNextPaint(end)));
}

void ChartView::UpdateDescription() {
  if (frame_.legendTotal == describedTraces_ && zoom_.AppliedZoom() == describedZoom_) return;
  describedTraces_ = frame_.legendTotal;
  describedZoom_ = zoom_.AppliedZoom();
  const QString text = QStringLiteral("Graphique des relevés: %1 tracés affichés, zoom %2 %")
                           .arg(describedTraces_)
                           .arg(describedZoom_);
  setAccessibleDescription(text);
  QAccessibleEvent event(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&event);
}

// ---- zoom

void ChartView::ApplyZoom(int percent) {
  zoom_.ApplyZoom(percent, AutomaticRanges(series_));
  UpdateDescription();  // the zoom the chart shows, also before its next paint
  AnchorAtNewest();
  RequestRepaint();
}

void ChartView::SetZoomAndPanAllowed(bool on) {
  zoom_.SetZoomAndPanAllowed(on);
  if (on) return;
  drag_ = Drag::None;  // a drag under way ends with the permission
  update();            // without its rectangle
}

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
    update();  // the rectangle only: drawn over the kept image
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
      RequestRepaint();
    }
  }
  const bool wasInPlot = cursor_.inPlot;
  if (drag_ == Drag::None) UpdateCursor(dragNow_);
  if (wasInPlot || cursor_.inPlot) update();  // the cursor's line moved, came or went
  event->accept();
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
    RequestRepaint();
  } else if (drag == Drag::TimeAxis && event->button() == Qt::LeftButton && zoom_.AllowZoom()) {
    FinishTimeAxisDrag(p);
    RequestRepaint();
  }
  event->accept();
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
  RequestRepaint();
  event->accept();
}

}  // namespace velnoris::chart
