#pragma once
// Draws a dense trace as one vertical run of pixel rows per pixel column: what the aliased
// drawing of a line through many points per column lights, with one line per column instead of
// one per point. Single-row runs that follow each other along a row become one horizontal line.
// Runs go out in batches of one colour through drawLines; the buffer is the caller's, kept
// across paints, so nothing is allocated while a trace is drawn. The lines go to the painter, or
// straight into the pixels of an image where the caller found that possible.
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <cstdint>
#include <vector>

#include "ui/chart/raster_lines.h"

namespace velnoris::chart {

class ColumnRuns {
 public:
  // Exactly one of painter and raster is given: what draws the lines.
  ColumnRuns(QPainter* painter, RasterLines* raster, std::vector<QLineF>& buffer, qreal penWidth);
  ~ColumnRuns() { Flush(); }
  ColumnRuns(const ColumnRuns&) = delete;
  ColumnRuns& operator=(const ColumnRuns&) = delete;

  // Pixel column x, rows top to bottom (top <= bottom), in the resolved colour 0x00BBGGRR.
  void Add(int x, int top, int bottom, uint32_t colorBgr);
  void Flush();

 private:
  void EmitRow();
  void Push(const QLineF& line, uint32_t colorBgr);
  void DrawPending();

  QPainter* painter_;
  RasterLines* raster_;
  std::vector<QLineF>& buffer_;
  QPen pen_;
  std::size_t count_ = 0;
  uint32_t color_ = 0;
  // A horizontal run of single-row columns being extended.
  bool hasRow_ = false;
  int rowY_ = 0, rowX0_ = 0, rowX1_ = 0;
  uint32_t rowColor_ = 0;
};

}  // namespace velnoris::chart
