#include "ui/chart/chart_view.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstdlib>

#include "common/cp1252.h"
#include "ui/chart/chart_renderer.h"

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
}  // namespace

ChartView::ChartView(const velnoris::ChartSeries& series, QWidget* parent)
    : QWidget(parent), series_(series) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(160, 120);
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
  QElapsedTimer paintTime;
  paintTime.start();
  const qint64 cpuBefore = ProcessCpuMs();
  paintedRevision_ = series_.Revision();
  dirty_ = false;
  // Drawn into an image first: an image is drawn in parallel bands, a widget by one painter.
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (canvas_.size() != pixels) {
    canvas_ = QImage(pixels, QImage::Format_RGB32);
    canvas_.setDevicePixelRatio(ratio);
  }
  {
    QPainter onCanvas(&canvas_);
    RenderChart(onCanvas, rect(), series_, zoom_.View(), &frame_);
  }
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), canvas_);
  if (drag_ == Drag::Zoom) {
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(dragStart_, dragNow_).normalized());
  }
  UpdateDescription();
  lastPaintMs_ = std::max(paintTime.elapsed(), ProcessCpuMs() - cpuBefore);
  sincePaint_.start();
}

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
  UpdateDescription();  // the zoom the chart shows, also before its next paint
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
  dragNow_ = event->position().toPoint();
  if (drag_ == Drag::Zoom) {
    update();
  } else if (drag_ == Drag::Pan && zoom_.AllowPanning()) {
    // The drawing follows the mouse: the ranges move the other way.
    const double dx = (dragNow_.x() - dragStart_.x()) * dragFrame_.DaysPerPixel();
    const double dy = (dragNow_.y() - dragStart_.y()) * dragFrame_.UnitsPerPixel();
    if (dragNow_ != dragStart_) {
      zoom_.ShowRanges({dragFrame_.x.min - dx, dragFrame_.x.max - dx},
                       {dragFrame_.y.min + dy, dragFrame_.y.max + dy});
      update();
    }
  }
  event->accept();
}

void ChartView::FinishZoomDrag(QPoint end) {
  const int dx = end.x() - dragStart_.x(), dy = end.y() - dragStart_.y();
  if (std::abs(dx) < kClickSlopPx && std::abs(dy) < kClickSlopPx) return;
  if (dx > 0 && dy > 0 && frame_.hasRanges) {
    const QRect r = QRect(dragStart_, end).intersected(frame_.plot);
    const AxisRange x{frame_.TimeAt(r.left()), frame_.TimeAt(r.right())};
    const AxisRange y{frame_.ValueAt(r.bottom()), frame_.ValueAt(r.top())};
    if (x.max > x.min && y.max > y.min) zoom_.ShowRanges(x, y);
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
  }
  event->accept();
}

void ChartView::wheelEvent(QWheelEvent* event) {
  const QPoint p = event->position().toPoint();
  if (!frame_.InLegend(p) || frame_.legendShown >= frame_.legendTotal) return QWidget::wheelEvent(event);
  const int notches = event->angleDelta().y() / 120;
  ChartViewState& view = zoom_.View();
  view.legendFirst = std::clamp(frame_.legendFirst - notches * kWheelEntries, 0,
                                frame_.legendTotal - frame_.legendShown);
  update();
  event->accept();
}

}  // namespace velnoris::chart
