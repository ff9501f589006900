#pragma once
// Laid-out texts of the chart (legend titles, axis labels), kept across paints: laying a text
// out costs far more than drawing it, and the same few hundred texts come back at every frame.
// The cache belongs to one thread and one font and resolution; it empties itself when either
// changes or when it grows past its bound.
#include <QFont>
#include <QHash>
#include <QImage>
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
  // The same over a plain `background` (the axis labels on the grey around the wall): where
  // the painter's units are whole squares of pixels, from a kept image of the text on that
  // background, drawn once; blending every glyph again costs several times copying it. The
  // image covers the text's box and a pixel either side, all of it that background.
  void DrawOver(QPainter& painter, QPointF topLeft, const QString& text, const QColor& background);

 private:
  const QStaticText& Get(const QString& text);
  struct Picture {
    QImage image;
    QPointF offset;  // of the text's top-left corner in the image, in units
  };
  QHash<QString, QStaticText> texts_;
  QHash<QString, Picture> pictures_;  // of one background, ink and scale
  QRgb picturesBackground_ = 0, picturesInk_ = 0;
  int picturesScale_ = 0;
  QFont requested_;
  QFont font_;
  int dpiX_ = 0, dpiY_ = 0;
};

}  // namespace velnoris::chart
