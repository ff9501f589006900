/*
 * Turns QPainter calls into metafile records, mapping shapes to device pixels, clipping them there
 * and rounding them to logical units last. QPainter calls begin, reports state through
 * updateState, draws, and calls end, which moves the finished bytes into result_. Most filled
 * shapes meet in DrawShapes, which fills through FillShapes and outlines through StrokePolyline;
 * upright rectangles inside the clip go out directly. The Use... methods remember what the current
 * records object has selected, so a record is written only on a change and begin must forget it
 * all.
 */
#include "ui/chart_export/metafile_paint_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFontMetricsF>
#include <QGradient>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include "ui/chart_export/metafile_geometry.h"

namespace velnoris {
namespace {

// Everything but perspective and composition modes, which no metafile record can carry.
QPaintEngine::PaintEngineFeatures Features() {
  // QPainter does not emulate a feature claimed here, so the drawing methods must themselves apply
  // the transform and reduce gradients to a colour.
  QPaintEngine::PaintEngineFeatures features(QPaintEngine::AllFeatures);
  features &= ~QPaintEngine::PaintEngineFeatures(QPaintEngine::PerspectiveTransform | QPaintEngine::PorterDuff);
  return features;
}

// Adding 127 rounds to the nearest value: black at alpha 128 gives (0 + 255 * 127 + 127) / 255 =
// 127. Alpha 255 returns the channel unchanged, alpha 0 returns white.
int Blend(int channel, int alpha) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; }

// COLORREF of a colour; a translucent colour is taken as it shows over white paper.
uint32_t ColorRef(const QColor& color) {
  const QColor c = color.toRgb();
  const int a = c.alpha();
  const auto r = static_cast<uint32_t>(Blend(c.red(), a));
  const auto g = static_cast<uint32_t>(Blend(c.green(), a));
  const auto b = static_cast<uint32_t>(Blend(c.blue(), a));
  // COLORREF keeps red in the lowest byte, the reverse of Qt's order, so pure red is 0x0000FF.
  return b << 16 | g << 8 | r;
}

// A gradient becomes the solid colour halfway along it.
QColor BrushColor(const QBrush& brush) {
  const QGradient* gradient = brush.gradient();
  if (gradient == nullptr || gradient->stops().isEmpty()) return brush.color();
  // Only the first and last stops count. Their alpha is averaged too, so a fade from opaque to
  // fully transparent gets alpha 127, which ColorRef then mixes with white.
  const QColor a = gradient->stops().front().second.toRgb();
  const QColor b = gradient->stops().back().second.toRgb();
  return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2,
                (a.alpha() + b.alpha()) / 2);
}

std::optional<uint16_t> HatchOf(Qt::BrushStyle style) {
  switch (style) {
    case Qt::HorPattern: return 0;
    case Qt::VerPattern: return 1;
    case Qt::FDiagPattern: return 2;
    case Qt::BDiagPattern: return 3;
    case Qt::CrossPattern: return 4;
    case Qt::DiagCrossPattern: return 5;
    // Dense patterns, gradients and textures end here, and CurrentBrush fills them with a solid
    // colour.
    default: return std::nullopt;
  }
}

PenStyle PenStyleOf(Qt::PenStyle style) {
  switch (style) {
    case Qt::NoPen: return PenStyle::Null;
    case Qt::DashLine:
    // A custom pattern loses its own dash lengths, since a PenLook has only a style, a width and a
    // colour.
    case Qt::CustomDashLine: return PenStyle::Dash;
    case Qt::DotLine: return PenStyle::Dot;
    case Qt::DashDotLine: return PenStyle::DashDot;
    case Qt::DashDotDotLine: return PenStyle::DashDotDot;
    default: return PenStyle::Solid;
  }
}

int16_t ToInt16(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32767L, 32767L)); }

constexpr PenLook kNullPen{PenStyle::Null, 0, 0};
constexpr BrushLook kNullBrush{BrushStyle::Null, 0, 0};

}  // namespace

MetafilePaintEngine::MetafilePaintEngine(RecordsFactory makeRecords, QSize pixels, int scale)
    : QPaintEngine(Features()), makeRecords_(std::move(makeRecords)), pixels_(pixels), scale_(scale) {}

MetafilePaintEngine::~MetafilePaintEngine() = default;

bool MetafilePaintEngine::begin(QPaintDevice*) {
  records_ = makeRecords_();
  records_->Begin(pixels_, scale_);
  result_.clear();
  // Handles from an earlier painting mean nothing to the new records object. The emptied optionals
  // equal no value, so the first use of each pen, brush, font or mode writes its record even if
  // the last painting ended with the same one.
  penSelected_ = {};
  brushSelected_ = {};
  fontSelected_ = {};
  textColor_.reset();
  winding_.reset();
  transparent_.reset();
  transform_ = QTransform();
  UpdateClip();
  setActive(true);
  return true;
}

bool MetafilePaintEngine::end() {
  // The bytes must be taken before the records object goes. A further end without a begin leaves
  // the result as it is.
  if (records_) result_ = records_->Finish();
  records_.reset();
  setActive(false);
  return true;
}

void MetafilePaintEngine::updateState(const QPaintEngineState& changed) {
  const DirtyFlags flags = changed.state();
  if (flags & DirtyPen) pen_ = changed.pen();
  if (flags & DirtyBrush) brush_ = changed.brush();
  if (flags & DirtyTransform) transform_ = changed.transform();
  if (flags & (DirtyTransform | DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) UpdateClip();
}

void MetafilePaintEngine::UpdateClip() {
  // A pixel of margin, so that lines along the picture's edges keep their full width.
  clip_ = QRectF(-1.0, -1.0, pixels_.width() + 2.0, pixels_.height() + 2.0);
  QPainter* p = painter();
  if (p != nullptr && p->hasClipping()) {
    // The bounding rectangle comes in the painter's logical coordinates, and combinedTransform
    // brings it to device pixels. A clip that is not an upright rectangle counts as its bounding
    // box, so drawing may show between the two.
    clip_ &= p->combinedTransform().mapRect(p->clipBoundingRect());
  }
}

// The determinant is the factor for areas, so its root is a mean factor for lengths: scaling by 4
// across and 1 down gives 2. Mirroring makes it negative, hence fabs.
double MetafilePaintEngine::TransformScale() const { return std::sqrt(std::fabs(transform_.determinant())); }

PenLook MetafilePaintEngine::CurrentPen() const {
  if (pen_.style() == Qt::NoPen || pen_.color().alpha() == 0) return kNullPen;
  double width = pen_.widthF();
  if (width <= 0.0) width = 1.0;
  // A cosmetic pen keeps its width in pixels whatever the transform.
  if (!pen_.isCosmetic()) width *= TransformScale();
  // A 1.5 wide pen under a doubling transform at scale 16 becomes 48 units. The floor of 1 keeps
  // thin pens from rounding to zero.
  const int16_t units = std::max<int16_t>(1, ToInt16(width * scale_));
  return PenLook{PenStyleOf(pen_.style()), units, ColorRef(pen_.color())};
}

BrushLook MetafilePaintEngine::CurrentBrush() const {
  // Taken before the alpha test, so that a gradient is judged by its averaged alpha.
  const QColor color = BrushColor(brush_);
  if (brush_.style() == Qt::NoBrush || color.alpha() == 0) return kNullBrush;
  if (const auto hatch = HatchOf(brush_.style())) return BrushLook{BrushStyle::Hatched, ColorRef(color), *hatch};
  return BrushLook{BrushStyle::Solid, ColorRef(color), 0};
}

void MetafilePaintEngine::UsePen(const PenLook& look) {
  if (penSelected_.look == look) return;
  // Create, select, delete, in this order: GDI does not delete an object while it is selected, so
  // the new pen must take the old one's place first. The first pen has no predecessor to delete.
  // UseBrush and UseFont follow the same steps.
  const uint32_t handle = records_->CreatePen(look);
  records_->SelectObject(handle);
  if (penSelected_.look) records_->DeleteObject(penSelected_.handle);  // no longer selected
  penSelected_ = {look, handle};
}

void MetafilePaintEngine::UseBrush(const BrushLook& look) {
  if (brushSelected_.look == look) return;
  const uint32_t handle = records_->CreateBrush(look);
  records_->SelectObject(handle);
  if (brushSelected_.look) records_->DeleteObject(brushSelected_.handle);
  brushSelected_ = {look, handle};
}

void MetafilePaintEngine::UseFont(const FontLook& look) {
  if (fontSelected_.look == look) return;
  const uint32_t handle = records_->CreateFont(look);
  records_->SelectObject(handle);
  if (fontSelected_.look) records_->DeleteObject(fontSelected_.handle);
  fontSelected_ = {look, handle};
}

void MetafilePaintEngine::UseTextColor(uint32_t color) {
  if (textColor_ == color) return;
  records_->SetTextColor(color);
  textColor_ = color;
}

void MetafilePaintEngine::UseWindingFill(bool winding) {
  if (winding_ == winding) return;
  records_->SetWindingFill(winding);
  winding_ = winding;
}

void MetafilePaintEngine::UseBackgroundFor(const PenLook* pen, const BrushLook* brush, bool text) {
  // A null pointer means the drawing uses no such object. A solid pen with a hatched brush still
  // counts as transparent, because the gaps of the hatch would otherwise be painted over.
  const bool transparent = text || (pen != nullptr && pen->style != PenStyle::Solid && pen->style != PenStyle::Null) ||
                           (brush != nullptr && brush->style == BrushStyle::Hatched);
  if (transparent_ == transparent) return;
  records_->SetTransparentBackground(transparent);
  transparent_ = transparent;
}

void MetafilePaintEngine::StrokePolyline(std::span<const QPointF> points) {
  const PenLook pen = CurrentPen();
  if (pen.style == PenStyle::Null || points.size() < 2) return;
  UsePen(pen);
  UseBackgroundFor(&pen, nullptr, false);
  const std::size_t maxPoints = records_->MaxPointsPerRecord();
  // Clipping comes before rounding: ToLogical clamps each coordinate by itself, so a far-off end
  // would be moved and the visible part of the line would change its slope.
  ClipPolyline(points, clip_, [&](std::span<const QPointF> inside) {
    const std::vector<MetafilePoint> units = ToLogical(inside, scale_);
    ForEachPiece(units, maxPoints, [&](std::span<const MetafilePoint> piece) { records_->Polyline(piece); });
  });
}

bool MetafilePaintEngine::FillShapes(const QList<QPolygonF>& shapes, bool winding, bool closeOutline) {
  const PenLook pen = CurrentPen();
  const BrushLook brush = CurrentBrush();
  std::vector<std::vector<MetafilePoint>> polygons;
  // Set once a fill no longer follows the shape's own outline, by clipping or thinning.
  // ThinPolygons stands to the left of || below so that it runs even when cut is already true;
  // otherwise a clipped shape could exceed the record's limit.
  bool cut = false;
  bool allClosed = true;
  for (const QPolygonF& shape : shapes) {
    if (shape.size() < 3) continue;
    allClosed = allClosed && shape.isClosed();
    // A shape wholly inside skips the clipper and so keeps its own points.
    const bool inside = clip_.contains(shape.boundingRect());
    cut = cut || !inside;
    std::vector<MetafilePoint> units = ToLogical(inside ? shape : ClipPolygon(shape, clip_), scale_);
    if (units.size() >= 3) polygons.push_back(std::move(units));
  }
  // A fill of more points than a record holds is thinned; its outline, drawn apart, is not.
  cut = ThinPolygons(polygons, records_->MaxPointsPerRecord()) || cut;
  // Everything was clipped away or collapsed in rounding. Returning false lets DrawShapes still
  // try the outline, which can be visible where the fill has no area.
  if (polygons.empty()) return false;
  // The polygons lie end to end in one array and counts divides them: with counts of 4 and 3, the
  // first four points are one polygon and the next three another.
  std::vector<MetafilePoint> points;
  std::vector<uint16_t> counts;
  for (const auto& polygon : polygons) {
    points.insert(points.end(), polygon.begin(), polygon.end());
    counts.push_back(static_cast<uint16_t>(polygon.size()));
  }
  // A polygon record outlines every polygon as a closed ring, and a clipped one would also get a
  // line along the clip edge. So the pen joins the fill only if nothing was cut and the outline is
  // meant to be closed or is closed already.
  const bool together = pen.style != PenStyle::Null && !cut && (closeOutline || allClosed);
  // The null pen has to be selected explicitly, because a polygon record is outlined with whatever
  // pen is current.
  UsePen(together ? pen : kNullPen);
  UseBrush(brush);
  UseWindingFill(winding);
  UseBackgroundFor(together ? &pen : nullptr, &brush, false);
  records_->PolyPolygon(points, counts);
  return together;
}

void MetafilePaintEngine::DrawShapes(const QList<QPolygonF>& shapes, bool fill, bool winding, bool closeOutline) {
  // The fill goes first so that a separate outline lies on top of it. FillShapes returning true
  // means the outline is already in the record, and stroking again would draw it twice.
  if (fill && CurrentBrush().style != BrushStyle::Null && FillShapes(shapes, winding, closeOutline)) return;
  if (CurrentPen().style == PenStyle::Null) return;
  for (const QPolygonF& shape : shapes) {
    if (closeOutline && shape.size() >= 2 && !shape.isClosed()) {
      QPolygonF ring = shape;
      // StrokePolyline draws just the segments it is given, so the closing one needs the first
      // point repeated.
      ring.append(shape.front());
      StrokePolyline(ring);
    } else {
      StrokePolyline(shape);
    }
  }
}

void MetafilePaintEngine::drawRects(const QRectF* rects, int rectCount) {
  const PenLook pen = CurrentPen();
  const BrushLook brush = CurrentBrush();
  if (pen.style == PenStyle::Null && brush.style == BrushStyle::Null) return;
  // Translation and scaling keep a rectangle upright; under a rotation or shear its mapped bounds
  // would be a different shape.
  const bool axisAligned = transform_.type() <= QTransform::TxScale;
  for (int i = 0; i < rectCount; ++i) {
    // A rectangle given with negative width or height must have its corners in order before the
    // clip test and the record.
    const QRectF device = transform_.mapRect(rects[i]).normalized();
    if (axisAligned && clip_.contains(device)) {
      UsePen(pen);
      UseBrush(brush);
      UseBackgroundFor(&pen, &brush, false);
      const MetafilePoint topLeft = ToLogical(device.topLeft(), scale_);
      const MetafilePoint bottomRight = ToLogical(device.bottomRight(), scale_);
      records_->Rectangle(MetafileRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    } else if (device.intersects(clip_) || !axisAligned) {
      // Mapped corner by corner, so a rotation survives, and left to the polygon clipper, which
      // also copes with a rectangle that crosses the clip edge.
      DrawShapes({transform_.map(QPolygonF(rects[i]))}, true, false, true);
    }
  }
}

void MetafilePaintEngine::drawLines(const QLineF* lines, int lineCount) {
  // Lines that continue one another are drawn as one polyline.
  std::vector<QPointF> run;
  // (0,0)-(5,0) and (5,0)-(5,5) become one polyline of three points. Comparing after mapping is
  // enough, as equal points map to equal points.
  for (int i = 0; i < lineCount; ++i) {
    const QPointF a = transform_.map(lines[i].p1());
    const QPointF b = transform_.map(lines[i].p2());
    if (!run.empty() && run.back() != a) {
      StrokePolyline(run);
      run.clear();
    }
    if (run.empty()) run.push_back(a);
    run.push_back(b);
  }
  // Writes the last run; with no lines it is empty and StrokePolyline returns at once.
  StrokePolyline(run);
}

void MetafilePaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) {
  QPolygonF device(pointCount);
  for (int i = 0; i < pointCount; ++i) device[i] = transform_.map(points[i]);
  // A polyline is neither filled nor closed, so it bypasses DrawShapes.
  if (mode == PolylineMode) {
    StrokePolyline(std::span<const QPointF>(device.constData(), static_cast<std::size_t>(device.size())));
    return;
  }
  DrawShapes({device}, true, mode == WindingMode, true);
}

void MetafilePaintEngine::drawPath(const QPainterPath& path) {
  // The curves are flattened with the transform applied, so an enlarged curve gets segments to
  // suit its size on the device. Subpaths the path leaves open keep an open outline, though their
  // fill is closed.
  DrawShapes(path.toSubpathPolygons(transform_), true, path.fillRule() == Qt::WindingFill, false);
}

void MetafilePaintEngine::drawEllipse(const QRectF& rect) {
  QPainterPath path;
  path.addEllipse(rect);
  drawPath(path);
}

void MetafilePaintEngine::drawPoints(const QPointF* points, int pointCount) {
  // A point is a dot of the pen's colour and width.
  const PenLook pen = CurrentPen();
  if (pen.style == PenStyle::Null) return;
  // DrawShapes takes its colours from pen_ and brush_, so both are replaced for the dots and put
  // back at the end; a return between the two would leave later drawing with the wrong state.
  const QBrush saved = brush_;
  brush_ = QBrush(pen_.color());
  // Pen width is in logical units: 48 units at scale 16 give half = 1.5, a square dot 3 pixels
  // wide. The lower bound keeps a dot at least one pixel wide.
  const double half = std::max(0.5, pen.width / (2.0 * scale_));
  const QPen savedPen = pen_;
  pen_ = QPen(Qt::NoPen);
  for (int i = 0; i < pointCount; ++i) {
    const QPointF c = transform_.map(points[i]);
    const QRectF dot(c.x() - half, c.y() - half, 2 * half, 2 * half);
    if (clip_.contains(dot)) DrawShapes({QPolygonF(dot)}, true, false, true);
  }
  pen_ = savedPen;
  brush_ = saved;
}

void MetafilePaintEngine::drawTextItem(const QPointF& origin, const QTextItem& item) {
  const QString text = item.text();
  if (text.isEmpty() || pen_.style() == Qt::NoPen || pen_.color().alpha() == 0) return;
  const QRectF box(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
  // Text is shown or left out as a whole: if any of its box meets the clip, all of it is written,
  // uncut at the edge.
  if (!transform_.mapRect(box).intersects(clip_)) return;

  const QFont font = item.font();
  // The font size and the metrics below use the same device, so the advances fit the font as it
  // was laid out.
  QPaintDevice* device = paintDevice();
  const double units = TransformScale() * scale_;  // logical units per unit of the text's own
  UseFont(FontLookOf(font, device != nullptr ? device->logicalDpiY() : 96.0, units));
  UseTextColor(ColorRef(pen_.color()));
  UseBackgroundFor(nullptr, nullptr, true);

  std::u32string codePoints;
  std::vector<int16_t> advances;
  AdvancesOf(text, QFontMetricsF(font, device), units, codePoints, advances);
  records_->Text(ToLogical(transform_.map(origin), scale_), codePoints, advances);
}

FontLook MetafilePaintEngine::FontLookOf(const QFont& font, double dpi, double units) const {
  // pixelSize() is -1 for a font set in points; 9 points at 96 dpi make 12 pixels.
  const double pixelSize = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
  // The baseline's angle on the page; GDI counts it the other way round.
  const double angle = std::atan2(transform_.m12(), transform_.m11()) * 180.0 / std::numbers::pi;
  FontLook look;
  // GDI reads a negative height as the size of the characters themselves, without the internal
  // leading a positive one includes.
  look.height = static_cast<int16_t>(-std::max<int16_t>(1, ToInt16(pixelSize * units)));
  // Tenths of a degree, brought into 0..3599. Qt's rotate(90) gives -900; % keeps the sign in C++,
  // so 3600 is added and the result is 2700.
  look.escapement = static_cast<int16_t>((ToInt16(-angle * 10.0) % 3600 + 3600) % 3600);
  look.weight = static_cast<int16_t>(font.weight());
  look.italic = font.italic();
  look.underline = font.underline();
  look.strikeOut = font.strikeOut();
  look.face = font.family().toStdString();
  return look;
}

// Each code point advances by the width Qt laid it out with, so the text keeps its length in a
// reader that has another font.
void MetafilePaintEngine::AdvancesOf(const QString& text, const QFontMetricsF& metrics, double units,
                                     std::u32string& codePoints, std::vector<int16_t>& advances) {
  double previous = 0.0;
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is one code point with one advance, which keeps codePoints and advances the
    // same length.
    const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    codePoints.push_back(width == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode());
    i += width;
    // The position is rounded, not the single advance, so errors do not pile up: three characters
    // of 10.4 units end at 10, 21 and 31 and advance by 10, 11 and 10, where rounding each would
    // lose a unit. Measuring the whole prefix also takes in kerning.
    const double next = std::round(metrics.horizontalAdvance(text.left(i)) * units);
    advances.push_back(ToInt16(next - previous));
    previous = next;
  }
}

void MetafilePaintEngine::drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) {
  drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
}

void MetafilePaintEngine::drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                                    Qt::ImageConversionFlags) {
  // Only upright images: a rotated bitmap has no record in these formats.
  if (image.isNull() || transform_.type() > QTransform::TxScale) return;
  QRectF shown, part;
  if (!CropToClip(transform_.mapRect(target).normalized(), source, clip_, shown, part)) return;
  // Widened to whole pixels, so that source pixels only partly shown are not lost.
  const QImage cut = image.copy(part.toAlignedRect());
  QImage opaque(cut.size(), QImage::Format_RGB32);
  // Painting over white removes the alpha channel and matches the way ColorRef treats translucent
  // colours.
  opaque.fill(Qt::white);
  {
    // The inner block ends this painter, and with it the painting on opaque, before the image is
    // handed to the records.
    QPainter p(&opaque);
    p.drawImage(0, 0, cut);
  }
  const MetafilePoint topLeft = ToLogical(shown.topLeft(), scale_);
  const MetafilePoint bottomRight = ToLogical(shown.bottomRight(), scale_);
  records_->Image(MetafileRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, opaque);
}

}  // namespace velnoris
