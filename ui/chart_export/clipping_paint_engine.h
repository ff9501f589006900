#pragma once
// The engine of ClippingPaintDevice: it keeps the painter's state, and draws on a painter of
// the device behind with no clip of its own, cutting to the clip rectangle in device
// coordinates what crosses it. What lies wholly inside goes through as it was drawn.
#include <QBrush>
#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QTransform>

namespace velnoris {

class ClippingPaintEngine final : public QPaintEngine {
 public:
  explicit ClippingPaintEngine(QPaintDevice* target);

  bool begin(QPaintDevice* device) override;
  bool end() override;
  void updateState(const QPaintEngineState& changed) override;
  void drawRects(const QRectF* rects, int rectCount) override;
  void drawLines(const QLineF* lines, int lineCount) override;
  void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
  void drawPath(const QPainterPath& path) override;
  void drawEllipse(const QRectF& rect) override;
  void drawPoints(const QPointF* points, int pointCount) override;
  void drawTextItem(const QPointF& origin, const QTextItem& item) override;
  void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override;
  void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                 Qt::ImageConversionFlags flags) override;
  Type type() const override { return static_cast<Type>(User + 8); }

  using QPaintEngine::drawLines;
  using QPaintEngine::drawPoints;
  using QPaintEngine::drawPolygon;
  using QPaintEngine::drawRects;

 private:
  // Pen, brush, font and the rest of the state on the painter behind, in the user's
  // coordinates (`deviceSpace` false) or in device coordinates.
  void Prepare(bool deviceSpace);
  // A path whose device bounds cross the clip: fill cut per subpath, outline cut as lines.
  void DrawCut(const QPainterPath& path, bool closeOutline);
  bool Inside(const QRectF& logical) const;

  QPaintDevice* target_;
  QPainter out_;
  QPen pen_;
  QBrush brush_;
  QFont font_;
  QTransform transform_;
  qreal opacity_ = 1.0;
  QPainter::RenderHints hints_;
  bool clipped_ = false;
  QRectF clip_;  // device coordinates, when clipped_
};

}  // namespace velnoris
