#pragma once
// The switch-matrix control: push-switches in lines, exactly one of them lit (SwitchIndex),
// like radio buttons drawn as hardware switches, each with an optional LED. A press or a drag
// with the left button lights the switch under the pointer; the arrow keys move the lit switch
// while the control has the focus. The control knows nothing of what the switches stand for.
//
// Sizes are in device-independent pixels (the screen's pixels at 96 dpi); the back buffer and
// the face bitmaps are drawn at the screen's device pixel ratio.
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

#include "ui/widgets/kv_base.h"

class QPainter;

namespace velnoris {

enum TOrientation { voVertical = 0, voHorizontal = 1 };

class TkvCommutator : public QWidget {
  Q_OBJECT

 public:
  explicit TkvCommutator(QWidget* parent = nullptr);
  ~TkvCommutator() override;

  bool AllowAllUp() const { return allowAllUp_; }
  bool ShowLed() const { return showLed_; }
  QColor BGColor() const { return bgColor_; }
  TkvBorderStyle BorderStyle() const { return borderStyle_; }
  TOrientation Orientation() const { return orientation_; }
  int BorderMargin() const { return borderMargin_; }
  bool AutoSize() const { return autoSize_; }
  int RowCount() const { return rowCount_; }
  int LineCount() const { return lineCount_; }
  int SwitchIndex() const { return switchIndex_; }
  int SwitchWidth() const { return switchWidth_; }
  int SwitchHeight() const { return switchHeight_; }
  int Spacing() const { return spacing_; }
  // Position of the lit switch along its line and its line, 0-based; -1 and 0 when none is lit.
  int SwitchRow() const { return switchIndex_ < 0 ? -1 : switchIndex_ % rowCount_; }
  int SwitchLine() const { return switchIndex_ < 0 ? 0 : switchIndex_ / rowCount_; }

  TSwitchOn& SwitchOn() { return *switchOn_; }
  TSwitchOff& SwitchOff() { return *switchOff_; }
  TSwitchLedOn& LedOn() { return *ledOn_; }
  TSwitchLedOff& LedOff() { return *ledOff_; }

  void SetAllowAllUp(bool value);
  void SetShowLed(bool value);
  void SetBGColor(const QColor& value);
  void SetBorderStyle(TkvBorderStyle value);
  void SetOrientation(TOrientation value);
  void SetBorderMargin(int value);
  void SetAutoSize(bool value);
  void SetSwitchWidth(int value);
  void SetSwitchHeight(int value);
  void SetSpacing(int value);
  // Clamped to 1-100; a lit switch that no longer exists gives way to switch 0, without OnChange.
  void SetRowCount(int value);
  void SetLineCount(int value);
  // An unchanged value does nothing. A value past the last switch lights switch 0, a negative
  // one turns every switch off (-1); both count as a change. Raises OnChange after the redraw.
  void SetSwitchIndex(int value);

  // Lights the switch at a point of the control, as a press there does.
  void HitTest(int x, int y);
  // Sizes the control, composes the whole matrix in the back buffer and shows it.
  void Paint();

  // The composed matrix, at the device pixel ratio.
  const QImage& BackBuffer() const { return backBuffer_; }
  // The rectangle of the switch at a position of a line, in control coordinates.
  QRect CellRect(int position, int line) const;

  // What assistive technologies read for a switch (and for -1, no switch lit). By default the
  // switch's number counted from 1, or "aucun".
  using SwitchNamer = std::function<QString(int index)>;
  void SetSwitchNamer(SwitchNamer namer);
  QString SwitchName(int index) const;

  QSize sizeHint() const override;

 signals:
  // Raised after SwitchIndex changed and the control was redrawn, by the mouse, the keyboard
  // or code.
  void OnChange(velnoris::TkvCommutator* sender);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ApplySizing();
  void ClampIndexToCounts();
  void MatchFaceBackColors();
  void DrawFrame(QPainter& painter) const;
  void DrawCells(QPainter& painter) const;
  void RecreateBackBuffer();
  void SyncPixelRatio();
  void NotifyIndexChanged();
  void MoveSelection(int positionStep, int lineStep);

  std::unique_ptr<TSwitchOn> switchOn_;
  std::unique_ptr<TSwitchOff> switchOff_;
  std::unique_ptr<TSwitchLedOn> ledOn_;
  std::unique_ptr<TSwitchLedOff> ledOff_;

  bool allowAllUp_ = false;
  bool showLed_ = true;
  QColor bgColor_ = kv_colors::gray;
  TkvBorderStyle borderStyle_ = bsLowered;
  TOrientation orientation_ = voHorizontal;
  int borderMargin_ = 2;
  bool autoSize_ = true;
  int rowCount_ = 12;
  int lineCount_ = 1;
  int switchIndex_ = 0;
  int switchWidth_ = 14;
  int switchHeight_ = 14;
  int spacing_ = 2;

  QImage backBuffer_;
  bool dragging_ = false;
  bool constructed_ = false;
  SwitchNamer namer_;
};

}  // namespace velnoris
