#pragma once
// One-pixel aliased lines written straight into the pixels of a 32-bit image, for the traces of
// a paint onto an image (the window's canvas, bitmap exports): a painter spends some 50 ns of
// set-up on every line segment, several times what lighting its few pixels costs, and a trace
// of a thousand points is a thousand segments. The pixels lit are those of the painter's own
// aliased lines to within one pixel; every other device is still drawn through the painter.
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <cstdint>

namespace velnoris::chart {

class RasterLines {
 public:
  // Whether the painter's device can be written directly: a 32-bit image painted without
  // transformation other than a whole-pixel shift and a whole scale (a high-DPI device: one
  // unit of the painter is then a square of scale x scale pixels), without clipping, opacity
  // or composition other than plain drawing.
  static bool Accepts(const QPainter& painter);
  // The image a painter writes when its cells are whole squares of its pixels (WholeCellScale)
  // in a 32-bit format, whatever its clip; null otherwise.
  static QImage* WritableImage(const QPainter& painter);
  // The whole scale of a painter that Accepts: device pixels per unit along each axis.
  static int ScaleOf(const QPainter& painter) { return static_cast<int>(painter.deviceTransform().m11()); }
  // The image whose pixels the painter writes: its device, or, for a widget painted into its
  // window's backing store, that store's image; null for any other device.
  static QImage* ImageOf(const QPainter& painter);
  // The scale of a painter on a raster device (an image, a window's backing store) that maps
  // its units to whole squares of pixels: a whole scale, no rotation, a shift by whole cells,
  // plain drawing at full opacity. 0 for any other painter (printer, SVG, metafile, recording).
  static int WholeCellScale(const QPainter& painter);
  // Whether the pixels `onImage` may all be written: a widget's painter may only draw on part
  // of the image (its region to repaint), the rest belonging to other widgets.
  static bool MayWrite(const QPainter& painter, const QRect& onImage);
  // Whether a unit of the painter covers more than one device pixel (a high-DPI screen): its
  // one-unit lines are then drawn that many pixels wide, not as one-pixel cosmetic lines.
  static bool ScalesUp(const QPainter& painter) {
    const QTransform& t = painter.deviceTransform();
    return t.m11() > 1.25 || t.m22() > 1.25;
  }

  // Lines are given in the painter's coordinates (pixel centres at .5, as for the painter);
  // `shift` maps them to the image's cells, a cell being scale x scale pixels (one pixel at
  // scale 1); cells outside `clip` (in cells) stay as they are. The image's pixels are written
  // while the caller's painter is active: the raster engine keeps nothing pending between calls.
  RasterLines(QImage& image, QPoint shift, const QRect& clip, int scale = 1);
  // The same image with another clip, for a part drawn by another thread: the image is only
  // written, never detached, by the copy.
  RasterLines Clipped(const QRect& clip) const;

  // A line lighting both end points' pixels, in the resolved colour 0x00BBGGRR.
  void Line(QPointF a, QPointF b, uint32_t colorBgr);
  // The pixels [left, right] x [top, bottom] of the painter's coordinates (a row or a column of
  // a trace), as the line through their centres lights them.
  void Fill(int left, int top, int right, int bottom, uint32_t colorBgr);

 private:
  void Straight(double x1, double y1, double x2, double y2, uint32_t argb);
  template <bool alongX>
  void Walk(double u1, double v1, double u2, double v2, uint32_t argb);
  void FillPixels(int left, int top, int right, int bottom, uint32_t argb);
  static uint32_t Argb(uint32_t colorBgr) {
    return 0xFF000000u | (colorBgr & 0xFF) << 16 | (colorBgr & 0xFF00) | (colorBgr >> 16 & 0xFF);
  }

  RasterLines(uchar* bits, qsizetype stride, QRect bounds, QPoint shift, const QRect& clip, int scale)
      : bits_(bits), stride_(stride), bounds_(bounds), shift_(shift), clip_(clip.intersected(bounds)),
        scale_(scale) {}
  // Lights cell (x, y), inside the clip.
  void Put(int x, int y, uint32_t argb) {
    if (scale_ == 1) {
      reinterpret_cast<uint32_t*>(bits_ + y * stride_)[x] = argb;
      return;
    }
    uchar* row = bits_ + static_cast<qsizetype>(y) * scale_ * stride_;
    for (int k = 0; k < scale_; ++k, row += stride_) {
      uint32_t* cell = reinterpret_cast<uint32_t*>(row) + x * scale_;
      for (int j = 0; j < scale_; ++j) cell[j] = argb;
    }
  }

  uchar* bits_;
  qsizetype stride_;
  QRect bounds_;  // the image's cells
  QPoint shift_;
  QRect clip_;
  int scale_;
};

}  // namespace velnoris::chart
