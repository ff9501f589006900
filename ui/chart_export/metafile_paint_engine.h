#pragma once
// A QPaintEngine that turns painting into metafile records: pens, brushes and fonts become GDI
// objects (created when the state changes, deleted once replaced), shapes are clipped to the
// painter's clip rectangle and the picture, flattened into polylines and polygons, and long
// lines cut into records the format can hold. The record format itself is a MetafileRecords.
#include <functional>
#include <memory>
#include <optional>

#include <string>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QByteArray>
#include <QPaintEngine>
#include <QPen>
#include <QRectF>
#include <QTransform>

#include "ui/chart_export/metafile_records.h"

namespace velnoris {

class MetafilePaintEngine final : public QPaintEngine {
 public:
  using RecordsFactory = std::function<std::unique_ptr<MetafileRecords>()>;
  // `pixels` is the picture's size; each pixel becomes `scale` logical units.
  MetafilePaintEngine(RecordsFactory makeRecords, QSize pixels, int scale);
  ~MetafilePaintEngine() override;

  // The finished metafile, once painting has ended.
  const QByteArray& Result() const { return result_; }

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
  Type type() const override { return static_cast<Type>(User + 7); }

  using QPaintEngine::drawLines;
  using QPaintEngine::drawPoints;
  using QPaintEngine::drawPolygon;
  using QPaintEngine::drawRects;

 private:
  template <typename Look>
  struct Selected {
    std::optional<Look> look;
    uint32_t handle = 0;
  };

  // Shapes in device pixels. A fill outlines itself in the same record when nothing of it was
  // clipped; otherwise the fill and the outline are drawn apart.
  void DrawShapes(const QList<QPolygonF>& shapes, bool fill, bool winding, bool closeOutline);
  // Fills the shapes; true when their outline went into the same record.
  bool FillShapes(const QList<QPolygonF>& shapes, bool winding, bool closeOutline);
  void StrokePolyline(std::span<const QPointF> points);
  void UpdateClip();
  FontLook FontLookOf(const QFont& font, double dpi, double units) const;
  static void AdvancesOf(const QString& text, const QFontMetricsF& metrics, double units,
                         std::u32string& codePoints, std::vector<int16_t>& advances);
  double TransformScale() const;
  PenLook CurrentPen() const;
  BrushLook CurrentBrush() const;
  void UsePen(const PenLook& look);
  void UseBrush(const BrushLook& look);
  void UseFont(const FontLook& look);
  void UseTextColor(uint32_t color);
  void UseWindingFill(bool winding);
  // Transparent only where the mode shows (text, hatches, dashes): some readers also fade
  // solid fills drawn in the transparent mode.
  void UseBackgroundFor(const PenLook* pen, const BrushLook* brush, bool text);

  RecordsFactory makeRecords_;
  std::unique_ptr<MetafileRecords> records_;
  QSize pixels_;
  int scale_;
  QByteArray result_;

  QPen pen_;
  QBrush brush_;
  QTransform transform_;
  QRectF clip_;  // device pixels: the picture, cut to the painter's clip

  Selected<PenLook> penSelected_;
  Selected<BrushLook> brushSelected_;
  Selected<FontLook> fontSelected_;
  std::optional<uint32_t> textColor_;
  std::optional<bool> winding_;
  std::optional<bool> transparent_;
};

}  // namespace velnoris
