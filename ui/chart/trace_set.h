#pragma once
// The traces of one paint: which points of each shown series fall in the shown time range (binary
// search on the ascending times), the per-column envelope of the series that hold more of them
// than the plot has pixel columns, and the drawing of all traces. Long series are summarised in
// parallel; on an image the traces are written into its pixels, in horizontal bands in parallel
// when there are many; every other device is drawn by the caller's painter alone.
#include <QPainter>
#include <QRect>
#include <array>
#include <cstddef>
#include <functional>

#include "series/chart_series.h"
#include "ui/chart/chart_zoom.h"
#include "ui/chart/envelope.h"
#include "ui/chart/raster_lines.h"

namespace velnoris::chart {

struct TraceOptions {
  bool useEnvelope = true;
  bool parallel = true;
  // Only the plot's columns [firstColumn, lastColumn] (0 = its leftmost) are drawn, from the
  // points near them, exactly as a drawing of the whole plot lights them there; lastColumn < 0:
  // all. The values gathered are then those of the points read, not of the whole range.
  int firstColumn = 0;
  int lastColumn = -1;
};

class TraceSet {
 public:
  // Reads the shown series over time range x for a plot of plot.width() pixel columns. The values
  // of every point read are gathered into the value range.
  void Prepare(const series::ChartSeries& series, AxisRange x, const QRect& plot, const TraceOptions& options);
  // Prepare in two halves: long series are read by the worker pool between Start and Finish
  // while the caller draws what does not depend on them. Nothing else of this set, nor of the
  // store, is used or changed in between; Finish may be called again, to no effect.
  void Start(const series::ChartSeries& series, AxisRange x, const QRect& plot, const TraceOptions& options);
  void Finish();
  bool AnyValue() const { return anyValue_; }
  AxisRange ValueRange() const { return {low_, high_}; }

  // Draws the traces with value range y onto the plot (the painter clips to it).
  void Draw(QPainter& painter, const series::ChartSeries& series, AxisRange y, qreal penWidth);
  // Points read from the store since Prepare began.
  std::size_t Visited() const;

 private:
  struct Pass {
    bool drawn = false;
    bool envelope = false;
    std::size_t lo = 0, hi = 0;   // points inside the time range
    std::size_t columnCount = 0;  // envelope columns
    bool anyValue = false;
    double low = 0, high = 0;     // values of the points in the range
    bool anyDrawn = false;
    double drawLow = 0, drawHigh = 0;  // and of the neighbours just outside it
    std::size_t visited = 0;
  };
  void PrepareSeries(const series::Series& s, Pass& pass);
  void DrawBand(QPainter* painter, RasterLines* raster, const series::ChartSeries& series, AxisRange y,
                qreal penWidth, double bandTop, double bandBottom, std::size_t& visited) const;
  bool DrawOnImage(QPainter& painter, const series::ChartSeries& series, AxisRange y, qreal penWidth);

  AxisRange x_;
  QRect plot_;
  QRect drawn_;  // the part of the plot drawn
  int columns_ = 1;
  TraceOptions options_;
  std::array<Pass, series::kSeriesCount> passes_{};
  EnvelopeColumn* envelope_ = nullptr;  // the preparing thread's store
  const series::ChartSeries* series_ = nullptr;  // being read between Start and Finish
  std::function<void(int)> job_;         // reads one series
  bool inPool_ = false;                  // the pool is reading
  bool anyValue_ = false;
  double low_ = 0, high_ = 0;
  std::size_t drawVisited_ = 0;
};

}  // namespace velnoris::chart
