/*
 * Draws a fixed, made-up chart whose places all follow from the area passed in, so a test can work
 * out where a line must fall. PlotArea gives the inner rectangle, and DrawSampleChart paints back
 * to front: ground, plot area, grid, then three traces under a clip that is lifted before the
 * legend and labels go into the margins. No state is kept between calls.
 */
#include "sample_chart.h"

#include <cmath>

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace velnoris::test {

// The 200 pixels on the right hold the legend; an 800 x 450 area gives x 60 to 599 and y 20 to
// 409.
QRect PlotArea(const QRect& area) { return area.adjusted(60, 20, -200, -40); }

void DrawSampleChart(QPainter& painter, const QRect& area) {
  painter.fillRect(area, QColor(192, 192, 192));
  const QRect plot = PlotArea(area);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(plot);

  painter.setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
  for (int i = 1; i < 10; ++i) {
    const int x = plot.left() + plot.width() * i / 10;
    painter.drawLine(x, plot.top(), x, plot.bottom());
  }

  painter.save();
  painter.setClipRect(plot);
  QPolygonF trace;
  for (int i = -50; i <= 250; ++i) {  // from before the left edge to past the right one
    const double x = plot.left() + plot.width() * i / 200.0;
    trace << QPointF(x, plot.center().y() + plot.height() * 0.3 * std::sin(i / 15.0));
  }
  painter.setPen(QPen(kTraceColor, 2));
  painter.drawPolyline(trace);

  QPolygonF longTrace;
  for (int i = 0; i < kLongTracePoints; ++i) {
    const double x = plot.left() + plot.width() * static_cast<double>(i) / kLongTracePoints;
    longTrace << QPointF(x, plot.top() + plot.height() * (0.2 + 0.05 * std::sin(i / 7.0)));
  }
  painter.setPen(QPen(kLongTraceColor, 1));
  painter.drawPolyline(longTrace);

  QPainterPath stairs;
  stairs.moveTo(plot.left(), plot.bottom() - 20);
  for (int i = 1; i <= 8; ++i) {
    const double x = plot.left() + plot.width() * i / 8.0;
    const double y = plot.bottom() - (i % 2 == 0 ? 20 : 40);
    // Across at the old height first, then up or down at the new x, so each step has square
    // corners.
    stairs.lineTo(x, stairs.currentPosition().y());
    stairs.lineTo(x, y);
  }
  painter.setPen(QPen(kStairsColor, 1));
  // drawPath fills with the current brush, and the white one set for the plot area would hide the
  // grid between the steps.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(stairs);
  painter.restore();

  const QRect legend(plot.right() + 20, plot.top(), 170, 60);
  painter.setPen(Qt::black);
  painter.setBrush(QColor(192, 192, 192));
  painter.drawRect(legend);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(9);
  painter.setFont(font);
  painter.setPen(kTraceColor);
  painter.drawText(legend.left() + 8, legend.top() + 20, kLegendAnalog);
  painter.setPen(kLongTraceColor);
  painter.drawText(legend.left() + 8, legend.top() + 42, kLegendQuoted);

  painter.setPen(Qt::black);
  painter.drawText(plot.left(), plot.bottom() + 18, kAxisLabel);
  painter.save();
  painter.translate(20, plot.center().y());
  painter.rotate(-90);
  painter.drawText(0, 0, QStringLiteral("Valeur"));
  painter.restore();
}

}  // namespace velnoris::test
