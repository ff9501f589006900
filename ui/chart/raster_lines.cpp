#include "ui/chart/raster_lines.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <utility>

namespace velnoris::chart {

namespace {
// floor() for the coordinates of a trace (well inside the range of int), without a library call.
int Floor(double v) {
  const int i = static_cast<int>(v);
  return i - (v < i ? 1 : 0);
}
}  // namespace

bool RasterLines::Accepts(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  if (device == nullptr || device->devType() != QInternal::Image || painter.hasClipping() ||
      painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return false;
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return false;
  const auto* image = static_cast<const QImage*>(device);
  const QImage::Format format = image->format();
  return image->devicePixelRatio() == 1.0 &&
         (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ||
          format == QImage::Format_ARGB32);
}

RasterLines::RasterLines(QImage& image, QPoint shift, const QRect& clip)
    : RasterLines(image.bits(), image.bytesPerLine(), image.rect(), shift, clip) {}

RasterLines RasterLines::Clipped(const QRect& clip) const {
  return RasterLines(bits_, stride_, bounds_, shift_, clip);
}

// One pixel per column for a line nearer the horizontal, one per row otherwise: in each, the
// pixel the line passes through at the column's (row's) centre, or at its end point where the
// line ends short of the centre. Both end points' pixels are lit, as a square cap lights them,
// so that lines that meet at a point are joined.
void RasterLines::Line(QPointF a, QPointF b, uint32_t colorBgr) {
  const uint32_t argb = Argb(colorBgr);
  double x1 = a.x() + shift_.x(), y1 = a.y() + shift_.y();
  double x2 = b.x() + shift_.x(), y2 = b.y() + shift_.y();
  if (y1 == y2 || x1 == x2) return Straight(x1, y1, x2, y2, argb);
  const bool alongX = std::abs(x2 - x1) >= std::abs(y2 - y1);
  if (!alongX) {  // the same walk with the axes swapped
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int first = Floor(x1), last = Floor(x2);
  auto put = [&](int u, int v) { alongX ? Put(u, v, argb) : Put(v, u, argb); };
  put(first, Floor(y1));
  put(last, Floor(y2));
  if (first == last) return;
  const double slope = (y2 - y1) / (x2 - x1);
  // Columns outside the clip are not walked.
  const int from = std::max(first, alongX ? clip_.left() : clip_.top());
  const int to = std::min(last, alongX ? clip_.right() : clip_.bottom());
  for (int u = from; u <= to; ++u) {
    const double centre = std::clamp(u + 0.5, x1, x2);
    put(u, Floor(y1 + (centre - x1) * slope));
  }
}

// The flat runs of stairs and the columns of an envelope: a row or a column of pixels.
void RasterLines::Straight(double x1, double y1, double x2, double y2, uint32_t argb) {
  FillPixels(Floor(std::min(x1, x2)), Floor(std::min(y1, y2)), Floor(std::max(x1, x2)),
             Floor(std::max(y1, y2)), argb);
}

void RasterLines::Fill(int left, int top, int right, int bottom, uint32_t colorBgr) {
  FillPixels(left + shift_.x(), top + shift_.y(), right + shift_.x(), bottom + shift_.y(), Argb(colorBgr));
}

void RasterLines::FillPixels(int left, int top, int right, int bottom, uint32_t argb) {
  left = std::max(left, clip_.left());
  right = std::min(right, clip_.right());
  top = std::max(top, clip_.top());
  bottom = std::min(bottom, clip_.bottom());
  if (left > right || top > bottom) return;
  uchar* row = bits_ + top * stride_;
  for (int y = top; y <= bottom; ++y, row += stride_)
    std::fill(reinterpret_cast<uint32_t*>(row) + left, reinterpret_cast<uint32_t*>(row) + right + 1, argb);
}

}  // namespace velnoris::chart
