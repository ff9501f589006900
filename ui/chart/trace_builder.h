#pragma once
// Turns one trace, given point by point, into as few polylines as possible: segments of one
// colour go out in one drawPolyline call, and a segment that goes on in the direction of the
// previous one along a pixel row or column (the flat runs of a stair trace) extends it instead of
// adding a point. Segments that reach far outside the plot are cut at a guard box around it, so
// that no paint device (16-bit metafile coordinates, fixed-point rasterisers) sees coordinates
// it cannot hold. Uses a fixed buffer: nothing is allocated while a trace is drawn. The lines go
// to the painter, or straight into the pixels of an image where the caller found that possible
// (segment by segment: joining them into polylines would save nothing there).
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <vector>

#include "ui/chart/raster_lines.h"

namespace velnoris::chart {

class TraceBuilder {
 public:
  // `buffer` is scratch space kept by the caller across paints (sized on first use). Exactly one
  // of painter and raster is given: what draws the lines.
  TraceBuilder(QPainter* painter, RasterLines* raster, std::vector<QPointF>& buffer,
               const QRectF& guard, qreal penWidth);
  ~TraceBuilder() { Flush(); }
  TraceBuilder(const TraceBuilder&) = delete;
  TraceBuilder& operator=(const TraceBuilder&) = delete;

  // Starts a new trace (or a new piece after a gap) at p.
  void MoveTo(QPointF p);
  // A segment from the current point to p in the resolved colour 0x00BBGGRR.
  void LineTo(QPointF p, uint32_t colorBgr) {
    if (p.x() == current_.x() && p.y() == current_.y()) return;
    const bool inside = Inside(p);
    if (inside && currentInside_ && raster_ != nullptr) DirectLine(p, colorBgr);
    else if (inside && currentInside_) AppendInside(p, colorBgr);
    else AppendClipped(p, inside, colorBgr);
    current_ = p;
    currentInside_ = inside;
  }
  // Draws what is pending.
  void Flush();

 private:
  bool Inside(QPointF p) const {
    return p.x() >= guard_.left() && p.x() <= guard_.right() && p.y() >= guard_.top() &&
           p.y() <= guard_.bottom();
  }
  void DirectLine(QPointF p, uint32_t colorBgr) {
    if (count_ > 0) Flush();  // in drawing order
    raster_->Line(current_, p, colorBgr);
  }
  void AppendInside(QPointF p, uint32_t colorBgr);
  void AppendClipped(QPointF p, bool inside, uint32_t colorBgr);
  void StartRun(QPointF from, uint32_t colorBgr);
  void Push(QPointF p);
  bool ClipToGuard(QPointF& a, QPointF& b) const;

  QPainter* painter_;
  RasterLines* raster_;
  std::vector<QPointF>& buffer_;
  QRectF guard_;
  QPen pen_;
  std::size_t count_ = 0;
  uint32_t runColor_ = 0;
  QPointF current_;
  bool currentInside_ = false;
};

}  // namespace velnoris::chart
