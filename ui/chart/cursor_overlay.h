#pragma once
// What the chart draws over its last paint while the mouse is over the plot: a thin vertical
// line at the time under the cursor, the trace nearest the cursor drawn again, wider, and the
// value axis relabelled with the scale of the lane under the cursor. It is drawn over the kept
// image of the chart, so moving the mouse costs no new drawing of the chart.
#include <QPainter>
#include <QPolygonF>

#include "series/chart_series.h"
#include "ui/chart/chart_frame.h"

namespace velnoris::chart {

// The lane under the cursor and what its input is, for the value axis.
struct LaneScale {
  int lane = 0;  // 0: none (the axis keeps its lane numbers)
  bool digital = false;
};

// The points of `s` inside the frame's time range as device points of its plot: every point
// (with its steps for a stair series) when there are few, otherwise per pixel column the first,
// lowest, highest and last, so the line costs the same whatever the series' length.
QPolygonF TracePolyline(const velnoris::series::Series& s, const ChartFrame& frame);

void DrawCursorLine(QPainter& painter, const ChartFrame& frame, int x);
void DrawHighlightedTrace(QPainter& painter, const ChartFrame& frame, const QPolygonF& line,
                          uint32_t color);
// Covers the value labels left of the plot over the lane's band and writes there the input's
// values: 0 and 1 for a digital input at its two levels, for an analog one the value above the
// lane (stored value minus the lane) at its ticks.
void DrawLaneScale(QPainter& painter, const ChartFrame& frame, const LaneScale& scale);

}  // namespace velnoris::chart
