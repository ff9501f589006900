#pragma once
// The one drawing of the chart. Every output (the window, bitmaps, the printer, SVG, metafiles)
// calls RenderChart, so each shows exactly what the window shows. Only ordinary QPainter calls
// are used (rectangles, polylines, lines, text), so any QPaintDevice can take the drawing; on a
// plain 32-bit image the one-pixel traces are written into its pixels instead, the same pixels
// to within one.
#include <QPainter>
#include <QRect>

#include "series/chart_series.h"
#include "ui/chart/chart_frame.h"
#include "ui/chart/chart_view_state.h"

namespace velnoris::chart {

struct RenderOptions {
  // false draws every visible point of every series instead of the per-column envelope (the
  // reference drawing the envelope must match; slow with long series).
  bool useEnvelope = true;
  // false keeps all the work in the calling thread (long series are otherwise summarised, and
  // images drawn, by several threads, the call returning when all are done).
  bool parallel = true;
};

// Draws the whole chart (background, bevel, back wall, grid, axis labels, traces, legend) into
// `target` of the painter's device, at any size. Sizes of lines, margins and the legend symbol
// follow the device's resolution (one unit per 1/96 inch); the font is Arial 8 pt. The painter's
// state is restored on return. When `frame` is given it receives the layout that was drawn.
// Reads the store in place; allocates nothing per point.
void RenderChart(QPainter& painter, const QRect& target, const velnoris::series::ChartSeries& series,
                 const ChartViewState& view, ChartFrame* frame = nullptr,
                 const RenderOptions& options = {});

// The chart of `view` where `base` (a frame drawn by RenderChart on the same device, the same
// target) has been moved sideways by whole columns to fit view.x: only the parts `redraw` are
// drawn (each a rectangle of the target that the legend does not touch), with the layout and
// the value range of `base`, exactly as RenderChart draws them there. The caller makes sure
// that nothing else changed: the same shown series, points only trimmed at the front and
// appended at the back, the same value range, view.x of the same width.
void RenderChartMoved(QPainter& painter, const QRect& target, const velnoris::series::ChartSeries& series,
                      const ChartViewState& view, const ChartFrame& base, const QRect* redraw,
                      int redrawCount, ChartFrame* frame = nullptr, const RenderOptions& options = {});

// The chart's font: Arial 8 pt (Liberation Sans where Arial is not installed; same metrics).
QFont ChartFont();

}  // namespace velnoris::chart
