#include "ui/chart/raster_lines.h"

#include <QPaintEngine>
#include <QRegion>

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

QImage* RasterLines::ImageOf(const QPainter& painter) {
  QPaintDevice* device = painter.device();
  if (device != nullptr && device->devType() == QInternal::Widget && painter.paintEngine() != nullptr)
    device = painter.paintEngine()->paintDevice();  // redirected to the backing store
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  return static_cast<QImage*>(device);
}

bool RasterLines::MayWrite(const QPainter& painter, const QRect& onImage) {
  const QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr) return false;
  const QRegion allowed = engine->systemClip();
  return allowed.isEmpty() || QRegion(onImage).subtracted(allowed).isEmpty();
}

int RasterLines::WholeCellScale(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return 0;
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() != std::floor(t.m11()) ||
      t.m11() < 1 || t.m11() > 4)
    return 0;
  const double scale = t.m11();
  if (t.dx() != scale * std::floor(t.dx() / scale) || t.dy() != scale * std::floor(t.dy() / scale))
    return 0;  // the cells would not fall on whole pixels
  return static_cast<int>(scale);
}

QImage* RasterLines::WritableImage(const QPainter& painter) {
  QImage* image = ImageOf(painter);
  if (image == nullptr || WholeCellScale(painter) == 0) return nullptr;
  const QImage::Format format = image->format();
  const bool thirtyTwo = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ||
                         format == QImage::Format_ARGB32;
  return thirtyTwo ? image : nullptr;
}

bool RasterLines::Accepts(const QPainter& painter) {
  return !painter.hasClipping() && WritableImage(painter) != nullptr;
}

RasterLines::RasterLines(QImage& image, QPoint shift, const QRect& clip, int scale)
    : RasterLines(image.bits(), image.bytesPerLine(),
                  QRect(0, 0, image.width() / scale, image.height() / scale), shift, clip, scale) {}

RasterLines RasterLines::Clipped(const QRect& clip) const {
  return RasterLines(bits_, stride_, bounds_, shift_, clip, scale_);
}

// One pixel per column for a line nearer the horizontal, one per row otherwise: in each, the
// pixel the line passes through at the column's (row's) centre, or at its end point where the
// line ends short of the centre. Both end points' pixels are lit, as a square cap lights them,
// so that lines that meet at a point are joined.
void RasterLines::Line(QPointF a, QPointF b, uint32_t colorBgr) {
  const uint32_t argb = Argb(colorBgr);
  const double x1 = a.x() + shift_.x(), y1 = a.y() + shift_.y();
  const double x2 = b.x() + shift_.x(), y2 = b.y() + shift_.y();
  // Callers keep lines near the plot; anything else (not a number, far beyond any image) is
  // left out rather than turned into pixel numbers that int cannot hold.
  constexpr double kFar = 1 << 30;
  if (!(std::abs(x1) < kFar && std::abs(y1) < kFar && std::abs(x2) < kFar && std::abs(y2) < kFar)) return;
  if (y1 == y2 || x1 == x2) return Straight(x1, y1, x2, y2, argb);
  if (std::abs(x2 - x1) >= std::abs(y2 - y1)) Walk<true>(x1, y1, x2, y2, argb);
  else Walk<false>(y1, x1, y2, x2, argb);
}

// Walks axis u (x when alongX, else y) one pixel at a time, v following the line.
template <bool alongX>
void RasterLines::Walk(double u1, double v1, double u2, double v2, uint32_t argb) {
  if (u1 > u2) {
    std::swap(u1, u2);
    std::swap(v1, v2);
  }
  const int uLow = alongX ? clip_.left() : clip_.top(), uHigh = alongX ? clip_.right() : clip_.bottom();
  const int vLow = alongX ? clip_.top() : clip_.left(), vHigh = alongX ? clip_.bottom() : clip_.right();
  auto put = [&](int u, int v) {
    if (u < uLow || u > uHigh || v < vLow || v > vHigh) return;
    Put(alongX ? u : v, alongX ? v : u, argb);
  };
  const int first = Floor(u1), last = Floor(u2);
  put(first, Floor(v1));
  put(last, Floor(v2));
  const double slope = (v2 - v1) / (u2 - u1);
  // Pixels outside the clip along u are not walked, nor those whose v lies outside it (v
  // follows u monotonically: a part a few columns wide crosses a steep line in a few rows).
  int from = std::max(first, uLow), to = std::min(last, uHigh);
  if (slope != 0) {
    const double a = u1 + (vLow - v1) / slope - 0.5, b = u1 + (vHigh + 1 - v1) / slope - 0.5;
    const double lo = std::floor(std::min(a, b)) - 1, hi = std::ceil(std::max(a, b)) + 1;
    if (lo > from) from = lo > to ? to + 1 : static_cast<int>(lo);
    if (hi < to) to = hi < from ? from - 1 : static_cast<int>(hi);
  }
  for (int u = from; u <= to; ++u) {
    const int v = Floor(v1 + (std::clamp(u + 0.5, u1, u2) - u1) * slope);
    if (v < vLow || v > vHigh) continue;
    Put(alongX ? u : v, alongX ? v : u, argb);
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
  left *= scale_;
  right = (right + 1) * scale_ - 1;
  top *= scale_;
  bottom = (bottom + 1) * scale_ - 1;
  uchar* row = bits_ + top * stride_;
  for (int y = top; y <= bottom; ++y, row += stride_)
    std::fill(reinterpret_cast<uint32_t*>(row) + left, reinterpret_cast<uint32_t*>(row) + right + 1, argb);
}

}  // namespace velnoris::chart
