#pragma once
// The faces of the switch-matrix control: each face keeps a small pre-drawn bitmap that the
// control copies into its cells, so a face is drawn once per property change, not per cell.
#include <QColor>
#include <QImage>

class QPainter;

namespace velnoris {

class TkvCommutator;

enum TkvBorderStyle { bsNone = 0, bsSingle = 1, bsRaised = 2, bsLowered = 3 };

// The outline of a face. Only these three kinds are drawn; the other values of the type (1, 3
// and 5) are refused by the setter.
enum TShapeType { stRectangle = 0, stRoundRect = 2, stEllipse = 4 };

namespace kv_colors {
inline const QColor gray{128, 128, 128};
inline const QColor silver{192, 192, 192};
inline const QColor lime{0, 255, 0};
inline const QColor red{255, 0, 0};
inline const QColor aqua{0, 255, 255};
inline const QColor blue{0, 0, 255};
inline const QColor white{255, 255, 255};
}  // namespace kv_colors

// A face. Every setter ignores an unchanged value; otherwise it stores the value, redraws the
// bitmap and, while RepaintOwner is true, has the owner control repaint. The setters are
// protected: each face class below publishes the ones that make sense for it, and the owner
// control sets the rest.
class TkvBasicShape {
 public:
  explicit TkvBasicShape(TkvCommutator* owner);
  virtual ~TkvBasicShape();
  TkvBasicShape(const TkvBasicShape&) = delete;
  TkvBasicShape& operator=(const TkvBasicShape&) = delete;

  TShapeType Shape() const { return shape_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TkvBorderStyle BorderStyle() const { return borderStyle_; }
  int BorderWidth() const { return borderWidth_; }
  QColor BackColor() const { return backColor_; }
  QColor BorderColor() const { return borderColor_; }
  QColor ActiveColor() const { return activeColor_; }
  QColor InactiveColor() const { return inactiveColor_; }
  QColor HilightColor() const { return hilightColor_; }
  QColor ShaddowColor() const { return shaddowColor_; }
  bool Active() const { return active_; }
  bool RepaintOwner() const { return repaintOwner_; }

  // The face as drawn last, Width x Height device-independent pixels at PixelRatio().
  const QImage& FaceBitmap() const { return bitmap_; }
  qreal PixelRatio() const { return pixelRatio_; }

  // Redraws the face bitmap from the properties.
  void RenderFace();

 protected:
  void SetShape(TShapeType value);
  void SetWidth(int value);
  void SetHeight(int value);
  void SetBorderStyle(TkvBorderStyle value);
  void SetBorderWidth(int value);
  void SetBackColor(const QColor& value);
  void SetBorderColor(const QColor& value);
  void SetActiveColor(const QColor& value);
  void SetInactiveColor(const QColor& value);
  void SetHilightColor(const QColor& value);
  void SetShaddowColor(const QColor& value);
  void SetActive(bool value);
  void SetRepaintOwner(bool value) { repaintOwner_ = value; }
  // The screen's device pixel ratio: the bitmap keeps the face's size in device-independent
  // pixels and gains resolution.
  void SetPixelRatio(qreal value);

 private:
  friend class TkvCommutator;

  void RecreateBitmap();
  void Changed();
  void DrawBevel(QPainter& painter) const;

  TkvCommutator* owner_;
  TShapeType shape_ = stRectangle;
  int width_ = 13;
  int height_ = 13;
  TkvBorderStyle borderStyle_ = bsLowered;
  int borderWidth_ = 1;
  QColor backColor_ = kv_colors::silver;
  QColor borderColor_ = kv_colors::blue;
  QColor activeColor_ = kv_colors::lime;
  QColor inactiveColor_ = kv_colors::gray;
  QColor hilightColor_ = kv_colors::white;
  QColor shaddowColor_ = kv_colors::gray;
  bool active_ = true;
  bool repaintOwner_ = true;
  qreal pixelRatio_ = 1.0;
  QImage bitmap_;
};

// Face of the lit switch.
class TSwitchOn : public TkvBasicShape {
 public:
  using TkvBasicShape::TkvBasicShape;
  using TkvBasicShape::SetShape;
  using TkvBasicShape::SetBorderStyle;
  using TkvBasicShape::SetBorderWidth;
  using TkvBasicShape::SetBorderColor;
  using TkvBasicShape::SetActiveColor;
  using TkvBasicShape::SetHilightColor;
  using TkvBasicShape::SetShaddowColor;
};

// Face of the other switches.
class TSwitchOff : public TkvBasicShape {
 public:
  using TkvBasicShape::TkvBasicShape;
  using TkvBasicShape::SetShape;
  using TkvBasicShape::SetBorderStyle;
  using TkvBasicShape::SetBorderWidth;
  using TkvBasicShape::SetBorderColor;
  using TkvBasicShape::SetInactiveColor;
  using TkvBasicShape::SetHilightColor;
  using TkvBasicShape::SetShaddowColor;
};

// LED of the lit switch.
class TSwitchLedOn : public TkvBasicShape {
 public:
  using TkvBasicShape::TkvBasicShape;
  using TkvBasicShape::SetShape;
  using TkvBasicShape::SetWidth;
  using TkvBasicShape::SetHeight;
  using TkvBasicShape::SetBorderStyle;
  using TkvBasicShape::SetBorderWidth;
  using TkvBasicShape::SetBorderColor;
  using TkvBasicShape::SetActiveColor;
  using TkvBasicShape::SetHilightColor;
  using TkvBasicShape::SetShaddowColor;
};

// LED of the other switches.
class TSwitchLedOff : public TkvBasicShape {
 public:
  using TkvBasicShape::TkvBasicShape;
  using TkvBasicShape::SetShape;
  using TkvBasicShape::SetWidth;
  using TkvBasicShape::SetHeight;
  using TkvBasicShape::SetBorderStyle;
  using TkvBasicShape::SetBorderWidth;
  using TkvBasicShape::SetBorderColor;
  using TkvBasicShape::SetInactiveColor;
  using TkvBasicShape::SetHilightColor;
  using TkvBasicShape::SetShaddowColor;
};

}  // namespace velnoris
