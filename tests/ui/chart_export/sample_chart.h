#pragma once
// A chart-like drawing made with QPainter alone: what the exporters must carry through.
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace velnoris::test {

// The trace colours, the legend texts and the number of points of the long trace.
inline const QColor kTraceColor(200, 0, 0);
inline const QColor kLongTraceColor(0, 0, 180);
inline const QColor kStairsColor(0, 140, 0);
inline const QString kLegendAnalog = QStringLiteral(u"Entr\u00E9e analogique 1");
inline const QString kLegendQuoted = QStringLiteral(u"Niveau, \"haut\" \u00B0C");
inline const QString kAxisLabel = QStringLiteral("12/03/24-14:05:09");
constexpr int kLongTracePoints = 20000;

// The plot area inside `area`: traces are clipped to it.
QRect PlotArea(const QRect& area);

// Grey ground, white plot area with silver grid, a red trace that runs beyond the plot area
// on both sides (clipped), a long blue trace, green stairs, a legend box with two entries and
// one axis label; a vertical axis title drawn rotated.
void DrawSampleChart(QPainter& painter, const QRect& area);

}  // namespace velnoris::test
