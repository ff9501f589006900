/*
 * Gathers the segments that LineTo passes on into a run of one colour, held in the first count_
 * points of the caller's buffer, and hands it to the painter or raster in Flush. LineTo updates
 * current_ and currentInside_ only after the append calls, so these methods still see the
 * segment's start there.
 */
#include "ui/chart/trace_builder.h"

#include <QColor>
#include <algorithm>

namespace velnoris::chart {

namespace {
constexpr std::size_t kBufferPoints = 4096;

// b - a and c - b point the same way along one row or one column.
bool ExtendsStraight(QPointF a, QPointF b, QPointF c) {
  // A positive product means no turn back: x 2, 5, 9 gives 3 * 4, but 2, 5, 3 gives 3 * -2, so the
  // peak at 5 stays a point of its own.
  if (a.y() == b.y() && b.y() == c.y()) return (b.x() - a.x()) * (c.x() - b.x()) > 0;
  if (a.x() == b.x() && b.x() == c.x()) return (b.y() - a.y()) * (c.y() - b.y()) > 0;
  return false;
}
}  // namespace

TraceBuilder::TraceBuilder(QPainter* painter, RasterLines* raster, std::vector<QPointF>& buffer,
                           const QRectF& guard, qreal penWidth)
    : painter_(painter), raster_(raster), buffer_(buffer), guard_(guard) {
  if (buffer_.size() < kBufferPoints) buffer_.resize(kBufferPoints);
  pen_.setWidthF(penWidth);
  pen_.setCosmetic(penWidth <= 1.0 && (painter == nullptr || !RasterLines::ScalesUp(*painter)));
  pen_.setCapStyle(Qt::SquareCap);  // the end points are lit too
  pen_.setJoinStyle(Qt::MiterJoin);
}

void TraceBuilder::MoveTo(QPointF p) {
  Flush();
  current_ = p;
  currentInside_ = Inside(p);
}

void TraceBuilder::StartRun(QPointF from, uint32_t colorBgr) {
  Flush();
  buffer_[0] = from;
  count_ = 1;
  runColor_ = colorBgr;
}

void TraceBuilder::Push(QPointF p) {
  buffer_[count_++] = p;
  if (count_ == buffer_.size()) {
    Flush();
    buffer_[0] = p;  // the next segment goes on from here
    count_ = 1;
  }
}

void TraceBuilder::AppendInside(QPointF p, uint32_t colorBgr) {
  // On a colour change the new run begins at current_, the old run's last point, so no gap opens.
  if (count_ == 0 || colorBgr != runColor_) {
    StartRun(current_, colorBgr);
  } else if (count_ >= 2 && ExtendsStraight(buffer_[count_ - 2], buffer_[count_ - 1], p)) {
    buffer_[count_ - 1] = p;
    return;
  }
  Push(p);
}

void TraceBuilder::AppendClipped(QPointF p, bool inside, uint32_t colorBgr) {
  QPointF a = current_, b = p;
  if (!ClipToGuard(a, b)) {
    Flush();
    return;
  }
  // Coming from outside, a lies on the guard's edge and must open a run; from inside it is already
  // the last buffered point.
  if (count_ == 0 || colorBgr != runColor_ || !currentInside_) StartRun(a, colorBgr);
  Push(b);
  if (!inside) Flush();  // the trace left the guard box: the next piece starts afresh
}

// Liang-Barsky: keeps the part of a-b inside the guard box; false when none is.
bool TraceBuilder::ClipToGuard(QPointF& a, QPointF& b) const {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - guard_.left(), guard_.right() - a.x(), a.y() - guard_.top(),
                       guard_.bottom() - a.y()};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    // Negative p enters across this edge, positive leaves. With x from -50 to 150 and a guard of 0
    // to 100, t0 becomes 0.25 and t1 0.75, giving 0 and 100.
    if (p[k] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const QPointF start = a;
  a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

void TraceBuilder::Flush() {
  if (count_ >= 2 && raster_ != nullptr) {
    for (std::size_t k = 1; k < count_; ++k) raster_->Line(buffer_[k - 1], buffer_[k], runColor_);
  } else if (count_ >= 2) {
    pen_.setColor(QColor(static_cast<int>(runColor_ & 0xFF), static_cast<int>(runColor_ >> 8 & 0xFF),
                         static_cast<int>(runColor_ >> 16 & 0xFF)));
    painter_->setPen(pen_);
    painter_->drawPolyline(buffer_.data(), static_cast<int>(count_));
  }
  // A lone point is dropped undrawn, and a second Flush does nothing.
  count_ = 0;
}

}  // namespace velnoris::chart
