#include "ui/widgets/kv_base.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "ui/widgets/kv_commutator.h"

namespace velnoris {
namespace {

// Rounded corners are ellipses of 4 x 4 pixels.
QPainterPath OutlineOf(TShapeType shape, const QRectF& figure) {
  QPainterPath path;
  if (figure.isEmpty()) return path;
  switch (shape) {
    case stRectangle: path.addRect(figure); break;
    case stRoundRect: path.addRoundedRect(figure, 2, 2); break;
    case stEllipse: path.addEllipse(figure); break;
  }
  return path;
}

}  // namespace

TkvBasicShape::TkvBasicShape(TkvCommutator* owner) : owner_(owner) {
  RecreateBitmap();
  RenderFace();
}

TkvBasicShape::~TkvBasicShape() = default;

void TkvBasicShape::RecreateBitmap() {
  const int w = std::max(0, static_cast<int>(std::lround(width_ * pixelRatio_)));
  const int h = std::max(0, static_cast<int>(std::lround(height_ * pixelRatio_)));
  bitmap_ = QImage(w, h, QImage::Format_RGB32);
  bitmap_.setDevicePixelRatio(pixelRatio_);
  bitmap_.fill(backColor_);
}

void TkvBasicShape::RenderFace() {
  if (bitmap_.isNull()) return;
  QPainter painter(&bitmap_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QRectF figure(0, 0, width_, height_);
  if (shape_ != stRectangle) painter.fillRect(figure, backColor_);

  const QColor fill = active_ ? activeColor_ : inactiveColor_;
  const QPainterPath outline = OutlineOf(shape_, figure);
  painter.fillPath(outline, fill);

  // The outline of a plain border lies inside the figure, BorderWidth pixels thick; for the
  // other styles the pen has the fill colour and adds nothing.
  if (borderStyle_ == bsSingle && borderWidth_ > 0) {
    const qreal b = borderWidth_;
    const QPainterPath inner = OutlineOf(shape_, figure.adjusted(b, b, -b, -b));
    painter.fillPath(outline.subtracted(inner), borderColor_);
  }
  if (borderStyle_ == bsRaised || borderStyle_ == bsLowered) DrawBevel(painter);
}

// BorderWidth one-pixel rings. Each ring is drawn as two polylines whose segments include their
// start point and exclude their end point: the first runs up the left side and along the top,
// the second down the right side and back along the bottom.
void TkvBasicShape::DrawBevel(QPainter& painter) const {
  const QColor first = borderStyle_ == bsRaised ? hilightColor_ : shaddowColor_;
  const QColor second = borderStyle_ == bsRaised ? shaddowColor_ : hilightColor_;
  for (int k = 0; k < borderWidth_; ++k) {
    const int left = k, top = k, right = width_ - 1 - k, bottom = height_ - 1 - k;
    if (right < left || bottom < top) break;
    // (k, bottom) up to (k, top), then on to (right, top).
    painter.fillRect(QRect(left, top + 1, 1, bottom - top), first);
    painter.fillRect(QRect(left, top, right - left, 1), first);
    // On to (right, bottom), then back to (k, bottom).
    painter.fillRect(QRect(right, top, 1, bottom - top), second);
    painter.fillRect(QRect(left + 1, bottom, right - left, 1), second);
  }
}

void TkvBasicShape::Changed() {
  RenderFace();
  if (repaintOwner_ && owner_ != nullptr) owner_->Paint();
}

void TkvBasicShape::SetShape(TShapeType value) {
  if (value == shape_) return;
  if (value != stRectangle && value != stRoundRect && value != stEllipse) return;
  shape_ = value;
  Changed();
}

void TkvBasicShape::SetWidth(int value) {
  if (value == width_) return;
  width_ = value;
  RecreateBitmap();
  Changed();
}

void TkvBasicShape::SetHeight(int value) {
  if (value == height_) return;
  height_ = value;
  RecreateBitmap();
  Changed();
}

void TkvBasicShape::SetPixelRatio(qreal value) {
  if (value <= 0 || value == pixelRatio_) return;
  pixelRatio_ = value;
  RecreateBitmap();
  RenderFace();
}

void TkvBasicShape::SetBorderStyle(TkvBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  Changed();
}

void TkvBasicShape::SetBorderWidth(int value) {
  if (value == borderWidth_) return;
  borderWidth_ = value;
  Changed();
}

void TkvBasicShape::SetBackColor(const QColor& value) {
  if (value == backColor_) return;
  backColor_ = value;
  Changed();
}

void TkvBasicShape::SetBorderColor(const QColor& value) {
  if (value == borderColor_) return;
  borderColor_ = value;
  Changed();
}

void TkvBasicShape::SetActiveColor(const QColor& value) {
  if (value == activeColor_) return;
  activeColor_ = value;
  Changed();
}

void TkvBasicShape::SetInactiveColor(const QColor& value) {
  if (value == inactiveColor_) return;
  inactiveColor_ = value;
  Changed();
}

void TkvBasicShape::SetHilightColor(const QColor& value) {
  if (value == hilightColor_) return;
  hilightColor_ = value;
  Changed();
}

void TkvBasicShape::SetShaddowColor(const QColor& value) {
  if (value == shaddowColor_) return;
  shaddowColor_ = value;
  Changed();
}

void TkvBasicShape::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  Changed();
}

}  // namespace velnoris
