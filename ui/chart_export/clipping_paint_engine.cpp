/*
 * Receives the drawing calls of one painter and repeats them on a second painter, out_, opened on
 * the target without a clip. updateState stores the pen, brush, transform and clip box; each draw
 * call then tests its shape against that box. A shape inside it is replayed in the user's
 * coordinates after Prepare(false). A line, outline, fill or upright image that crosses it is
 * mapped to device coordinates, cut there, and drawn after Prepare(true). The choice of Prepare
 * must match the coordinates passed to out_.
 */
#include "ui/chart_export/clipping_paint_engine.h"

#include <cmath>
#include <span>

#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include "ui/chart_export/metafile_geometry.h"

namespace velnoris {
namespace {

// Perspective is left out: Prepare scales pens by the determinant of the transform, which is a
// constant scale only for affine transforms.
QPaintEngine::PaintEngineFeatures Features() {
  QPaintEngine::PaintEngineFeatures features(QPaintEngine::AllFeatures);
  features &= ~QPaintEngine::PaintEngineFeatures(QPaintEngine::PerspectiveTransform);
  return features;
}

QRectF BoundsOf(const QPointF* points, int count) {
  return QPolygonF(QList<QPointF>(points, points + count)).boundingRect();
}

}  // namespace

ClippingPaintEngine::ClippingPaintEngine(QPaintDevice* target) : QPaintEngine(Features()), target_(target) {}

bool ClippingPaintEngine::begin(QPaintDevice*) {
  if (!out_.begin(target_)) return false;
  transform_ = QTransform();
  clipped_ = false;
  setActive(true);
  return true;
}

bool ClippingPaintEngine::end() {
  setActive(false);
  return out_.end();
}

void ClippingPaintEngine::updateState(const QPaintEngineState& changed) {
  const DirtyFlags flags = changed.state();
  if (flags & DirtyPen) pen_ = changed.pen();
  if (flags & DirtyBrush) brush_ = changed.brush();
  if (flags & DirtyFont) font_ = changed.font();
  if (flags & DirtyTransform) transform_ = changed.transform();
  if (flags & DirtyOpacity) opacity_ = changed.opacity();
  if (flags & DirtyHints) hints_ = changed.renderHints();
  if (flags & (DirtyTransform | DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) {
    QPainter* p = painter();
    clipped_ = p != nullptr && p->hasClipping();
    // The clip bounds come in logical coordinates and are mapped to device ones. The clip is kept
    // as a box, so a rotated or irregular clip counts as its bounding rectangle.
    if (clipped_) clip_ = p->combinedTransform().mapRect(p->clipBoundingRect());
  }
}

void ClippingPaintEngine::Prepare(bool deviceSpace) {
  // Setting hints only adds to those already on, so the old ones are cleared first.
  out_.setRenderHints(out_.renderHints(), false);
  out_.setRenderHints(hints_, true);
  out_.setOpacity(opacity_);
  out_.setFont(font_);
  if (!deviceSpace) {
    out_.setTransform(transform_);
    out_.setPen(pen_);
    out_.setBrush(brush_);
    return;
  }
  out_.setTransform(QTransform());
  QPen pen = pen_;
  // A cosmetic pen already has its width in device pixels. Any other is scaled by the root of the
  // area factor: a scale of 2 by 8 has determinant 16, so width 1 becomes 4.
  if (!pen.isCosmetic()) pen.setWidthF(pen.widthF() * std::sqrt(std::fabs(transform_.determinant())));
  QBrush penBrush = pen.brush();
  // With the transform reset, patterns and gradients would lose their place and scale; the brush
  // carries the transform instead.
  penBrush.setTransform(penBrush.transform() * transform_);
  pen.setBrush(penBrush);
  out_.setPen(pen);
  QBrush brush = brush_;
  brush.setTransform(brush.transform() * transform_);
  out_.setBrush(brush);
}

// Without a clip everything counts as inside, so the cutting code in the callers runs only while
// clip_ holds a valid box. Under rotation the mapped rectangle is a bounding box, so the test may
// send a shape to be cut needlessly.
bool ClippingPaintEngine::Inside(const QRectF& logical) const {
  return !clipped_ || clip_.contains(transform_.mapRect(logical));
}

// Curves are flattened to polygons in device coordinates. Fill and outline are cut separately
// because a cut polygon gains edges along the clip border, and stroking those would draw a frame
// that is not in the chart.
void ClippingPaintEngine::DrawCut(const QPainterPath& path, bool closeOutline) {
  const QList<QPolygonF> shapes = path.toSubpathPolygons(transform_);
  Prepare(true);
  // Taken after Prepare, so this is the pen already scaled to device units; out_ loses it while
  // the fill is drawn.
  const QPen pen = out_.pen();
  if (brush_.style() != Qt::NoBrush) {
    // The subpaths are filled as one path, so that the fill rule still makes holes where they
    // overlap.
    QPainterPath fill;
    fill.setFillRule(path.fillRule());
    for (const QPolygonF& shape : shapes) {
      const QPolygonF part = ClipPolygon(shape, clip_);
      if (!part.isEmpty()) fill.addPolygon(part);
    }
    out_.setPen(Qt::NoPen);
    out_.drawPath(fill);
  }
  if (pen.style() == Qt::NoPen) return;
  out_.setPen(pen);
  for (QPolygonF shape : shapes) {
    // Rectangles and polygons have an implied last edge, which a polyline needs spelled out by
    // repeating the first point.
    if (closeOutline && shape.size() >= 2 && !shape.isClosed()) shape.append(shape.front());
    ClipPolyline(std::span<const QPointF>(shape.constData(), static_cast<std::size_t>(shape.size())), clip_,
                 [this](std::span<const QPointF> part) { out_.drawPolyline(part.data(), static_cast<int>(part.size())); });
  }
}

void ClippingPaintEngine::drawRects(const QRectF* rects, int rectCount) {
  for (int i = 0; i < rectCount; ++i) {
    if (Inside(rects[i])) {
      Prepare(false);
      out_.drawRect(rects[i]);
    } else if (transform_.mapRect(rects[i]).intersects(clip_)) {
      QPainterPath path;
      path.addRect(rects[i]);
      DrawCut(path, true);
    }
  }
}

void ClippingPaintEngine::drawLines(const QLineF* lines, int lineCount) {
  for (int i = 0; i < lineCount; ++i) {
    // A horizontal or vertical line has an empty box, which QRectF does not count as contained, so
    // under a clip it goes through ClipSegment even when it lies well inside.
    if (Inside(QRectF(lines[i].p1(), lines[i].p2()).normalized())) {
      Prepare(false);
      out_.drawLine(lines[i]);
      continue;
    }
    QPointF a = transform_.map(lines[i].p1());
    QPointF b = transform_.map(lines[i].p2());
    if (!ClipSegment(a, b, clip_)) continue;
    Prepare(true);
    out_.drawLine(a, b);
  }
}

void ClippingPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) {
  const Qt::FillRule rule = mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill;
  if (Inside(BoundsOf(points, pointCount))) {
    Prepare(false);
    if (mode == PolylineMode) out_.drawPolyline(points, pointCount);
    else out_.drawPolygon(points, pointCount, rule);
    return;
  }
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points, points + pointCount)));
  path.setFillRule(rule);
  if (mode != PolylineMode) {
    DrawCut(path, true);
    return;
  }
  // DrawCut and Prepare read the member, so the brush is put back afterwards; updateState sends it
  // again only when it changes.
  const QBrush brush = brush_;
  brush_ = Qt::NoBrush;  // a polyline is never filled
  DrawCut(path, false);
  brush_ = brush;
}

// The control point box encloses the whole curve, so it can be tested without flattening the path.
void ClippingPaintEngine::drawPath(const QPainterPath& path) {
  if (Inside(path.controlPointRect())) {
    Prepare(false);
    out_.drawPath(path);
  } else if (transform_.mapRect(path.controlPointRect()).intersects(clip_)) {
    DrawCut(path, false);
  }
}

void ClippingPaintEngine::drawEllipse(const QRectF& rect) {
  QPainterPath path;
  path.addEllipse(rect);
  drawPath(path);
}

void ClippingPaintEngine::drawPoints(const QPointF* points, int pointCount) {
  Prepare(false);
  for (int i = 0; i < pointCount; ++i) {
    if (!clipped_ || clip_.contains(transform_.map(points[i]))) out_.drawPoint(points[i]);
  }
}

void ClippingPaintEngine::drawTextItem(const QPointF& origin, const QTextItem& item) {
  // Text is kept or dropped whole: it shows when any of it lies inside the clip.
  const QRectF box(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
  if (clipped_ && !transform_.mapRect(box).intersects(clip_)) return;
  Prepare(false);
  // Replaces the font Prepare has just set, as the text item carries the one it was laid out with.
  out_.setFont(item.font());
  out_.drawText(origin, item.text());
}

void ClippingPaintEngine::drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) {
  drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
}

void ClippingPaintEngine::drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                                    Qt::ImageConversionFlags flags) {
  // Cropping works on upright rectangles, so an image that is rotated or sheared is passed on
  // whole.
  if (Inside(target) || transform_.type() > QTransform::TxScale) {
    Prepare(false);
    out_.drawImage(target, image, source, flags);
    return;
  }
  QRectF shown, part;
  if (!CropToClip(transform_.mapRect(target).normalized(), source, clip_, shown, part)) return;
  Prepare(true);
  out_.drawImage(shown, image, part, flags);
}

}  // namespace velnoris
