#pragma once
// Laid-out texts of the chart (legend titles, axis labels), kept across paints: laying a text
// out costs far more than drawing it, and the same few hundred texts come back at every frame.
// The cache belongs to one thread and one font and resolution; it empties itself when either
// changes or when it grows past its bound.
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QSizeF>
#include <QStaticText>
#include <QString>

namespace velnoris::chart {

class TextCache {
 public:
  // The cache of the calling thread, set up for this font on this painter's device.
  static TextCache& For(const QPainter& painter);
  QSizeF Size(const QString& text);
  // Draws text with its top-left corner at topLeft.
  void Draw(QPainter& painter, QPointF topLeft, const QString& text);

 private:
  const QStaticText& Get(const QString& text);
  QHash<QString, QStaticText> texts_;
  QFont requested_;
  QFont font_;
  int dpiX_ = 0, dpiY_ = 0;
};

}  // namespace velnoris::chart
