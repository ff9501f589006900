#include "ui/dialogs/record_window_diagram.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace velnoris {
namespace {

// x positions of the figure: the record's first point, the first alarm's rise, the last
// alarm's fall, the record's last point.
constexpr int kRecordStart = 14;
constexpr int kFirstAlarm = 104;
constexpr int kLastAlarm = 262;
constexpr int kRecordEnd = 379;

// A horizontal dimension line with an arrow head at each end and its letter above the middle.
void DrawSpan(QPainter& painter, int x1, int x2, int y, const QString& letter) {
  painter.setPen(QPen(Qt::black, 1));
  painter.drawLine(QPointF(x1 + 0.5, y + 0.5), QPointF(x2 + 0.5, y + 0.5));
  painter.setBrush(Qt::black);
  const qreal ym = y + 0.5;
  painter.drawPolygon(QPolygonF{QPointF(x1 + 0.5, ym), QPointF(x1 + 5.5, ym - 2.5),
                                QPointF(x1 + 5.5, ym + 2.5)});
  painter.drawPolygon(QPolygonF{QPointF(x2 + 0.5, ym), QPointF(x2 - 4.5, ym - 2.5),
                                QPointF(x2 - 4.5, ym + 2.5)});
  const QRect box((x1 + x2) / 2 - 6, y - 11, 12, 10);
  painter.fillRect(box.adjusted(2, 1, -2, 0), QColor(160, 160, 160));
  painter.drawText(box, Qt::AlignCenter, letter);
}

// A trace on its base line with alarm pulses between the given x pairs.
void DrawTrace(QPainter& painter, int base, std::initializer_list<std::pair<int, int>> pulses,
               const QColor& color) {
  QPainterPath path(QPointF(2, base));
  for (const auto& [rise, fall] : pulses) {
    path.lineTo(rise, base);
    path.lineTo(rise, base - 7);
    path.lineTo(fall, base - 7);
    path.lineTo(fall, base);
  }
  path.lineTo(390, base);
  painter.setPen(QPen(color, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

}  // namespace

TRecordWindowDiagram::TRecordWindowDiagram(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("imgRecordWindow"));
  setFixedSize(393, 57);
  setAccessibleName(QStringLiteral("Sch\u00e9ma d'un enregistrement automatique"));
  setAccessibleDescription(QStringLiteral(
      "a : nombre de points maximum par fichier ; b : points gard\u00e9s avant la premi\u00e8re "
      "alarme ; c : points gard\u00e9s apr\u00e8s la derni\u00e8re alarme"));
}

void TRecordWindowDiagram::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(160, 160, 160));
  painter.setPen(QColor(96, 96, 96));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));

  DrawTrace(painter, 15, {{kFirstAlarm, 130}, {196, 214}}, QColor(0, 0, 160));
  DrawTrace(painter, 30, {{150, 172}, {238, kLastAlarm}}, QColor(160, 0, 0));

  // The record's bounds and the alarms that set them, as thin dotted guides.
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  for (int x : {kRecordStart, kFirstAlarm, kLastAlarm, kRecordEnd})
    painter.drawLine(x, 4, x, 53);

  QFont font = painter.font();
  font.setPointSize(7);
  painter.setFont(font);
  DrawSpan(painter, kRecordStart, kFirstAlarm, 42, QStringLiteral("b"));
  DrawSpan(painter, kLastAlarm, kRecordEnd, 42, QStringLiteral("c"));
  DrawSpan(painter, kRecordStart, kRecordEnd, 53, QStringLiteral("a"));
}

}  // namespace velnoris
