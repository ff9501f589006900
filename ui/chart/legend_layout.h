#pragma once
// The legend: one entry per shown series (its colour and title) in series order, silver, at the
// right of the chart. Entries fill columns from the top; as many columns are used as the height
// needs, up to two fifths of the chart's width. Beyond that the legend scrolls: it shows a window
// of the entries from a first index, with arrows telling that more lie above or below.
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include "series/chart_series.h"
#include "ui/chart/chart_frame.h"
#include "ui/chart/text_cache.h"

namespace velnoris::chart {

struct LegendGeometry {
  double unit = 1.0;  // device pixels per 1/96 inch
  double rowHeight = 0, columnWidth = 0, symbolWidth = 0, symbolHeight = 0, padding = 0, gap = 0;
  int rows = 0, columns = 0;
  bool scrolls = false;
};

// Lays the legend out inside `area` (its top-right corner is the legend's) and records it in
// frame.legend, legendTotal, legendFirst, legendShown and entries. `first` is the requested first
// entry; it is kept within range.
LegendGeometry LayoutLegend(const series::ChartSeries& series, const QRectF& area, const QFontMetricsF& fm,
                            TextCache& texts, double unit, int first, ChartFrame& frame);
void DrawLegend(QPainter& painter, const series::ChartSeries& series, const LegendGeometry& geometry,
                const QFontMetricsF& fm, TextCache& texts, const ChartFrame& frame);

// A series title (cp1252) as Unicode.
QString TitleText(const series::Series& series);

}  // namespace velnoris::chart
