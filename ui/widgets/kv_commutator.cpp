/*
 * A grid of switches of which at most one is lit, drawn into a back buffer and worked by mouse,
 * keyboard or code. Nearly every property setter ends in Paint, which settles the control's size
 * or its counts, matches the buffer to the screen, and redraws frame and cells from the four face
 * bitmaps; paintEvent only copies the buffer and adds the focus mark. Clicks and keys are turned
 * into an index and pass through SetSwitchIndex, the one place that emits OnChange. Switches are
 * numbered line by line from 0, rowCount_ being the number of switches in one line, and -1 means
 * none is lit.
 */
#include "ui/widgets/kv_commutator.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/widgets/kv_commutator_accessible.h"

namespace velnoris {
namespace {

// The lower limit also keeps the upper bounds rowCount_ - 1 and lineCount_ - 1 used by HitTest and
// MoveSelection from falling below 0, which std::clamp needs.
constexpr int kMinCount = 1;
constexpr int kMaxCount = 100;

// Stores the value and reports whether it differed, so that a setter given the value it already
// has costs no repaint.
template <typename T>
bool Assign(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

TkvCommutator::TkvCommutator(QWidget* parent)
    : QWidget(parent),
      switchOn_(std::make_unique<TSwitchOn>(this)),
      switchOff_(std::make_unique<TSwitchOff>(this)),
      ledOn_(std::make_unique<TSwitchLedOn>(this)),
      ledOff_(std::make_unique<TSwitchLedOff>(this)) {
  InstallCommutatorAccessibility();
  // The back buffer covers the whole control, so Qt need not erase the background before each
  // paint event.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  resize(194, 18);

  // Each face setter from here on calls Paint on this control; those calls return at once because
  // constructed_ is still false.
  ledOn_->SetActiveColor(kv_colors::red);
  ledOn_->SetActive(true);
  ledOn_->SetWidth(4);
  ledOn_->SetHeight(4);
  ledOn_->SetShape(stEllipse);
  ledOn_->SetBorderStyle(bsNone);

  ledOff_->SetActive(false);
  ledOff_->SetInactiveColor(kv_colors::aqua);
  ledOff_->SetWidth(2);
  ledOff_->SetHeight(2);
  ledOff_->SetShape(stEllipse);
  ledOff_->SetBorderStyle(bsNone);

  // The switch faces take the cell size only here; each is stretched onto its cell later.
  switchOn_->SetActive(true);
  switchOn_->SetShape(stRectangle);
  switchOn_->SetWidth(switchWidth_);
  switchOn_->SetHeight(switchHeight_);
  switchOn_->SetActiveColor(kv_colors::lime);
  switchOn_->SetBorderStyle(bsRaised);

  switchOff_->SetActive(false);
  switchOff_->SetShape(stRectangle);
  switchOff_->SetWidth(switchWidth_);
  switchOff_->SetHeight(switchHeight_);
  switchOff_->SetInactiveColor(kv_colors::gray);
  switchOff_->SetBorderStyle(bsNone);

  // From here on Paint works; the call below draws everything once, after all four faces have
  // their properties.
  constructed_ = true;
  Paint();
}

TkvCommutator::~TkvCommutator() = default;

// --- Setters ---

void TkvCommutator::SetAllowAllUp(bool value) {
  if (Assign(allowAllUp_, value)) Paint();
}
void TkvCommutator::SetShowLed(bool value) {
  if (Assign(showLed_, value)) Paint();
}
void TkvCommutator::SetBGColor(const QColor& value) {
  if (Assign(bgColor_, value)) Paint();
}
void TkvCommutator::SetBorderStyle(TkvBorderStyle value) {
  if (Assign(borderStyle_, value)) Paint();
}
void TkvCommutator::SetOrientation(TOrientation value) {
  if (Assign(orientation_, value)) Paint();
}
void TkvCommutator::SetBorderMargin(int value) {
  if (Assign(borderMargin_, value)) Paint();
}
void TkvCommutator::SetSwitchWidth(int value) {
  if (Assign(switchWidth_, value)) Paint();
}
void TkvCommutator::SetSwitchHeight(int value) {
  if (Assign(switchHeight_, value)) Paint();
}
void TkvCommutator::SetSpacing(int value) {
  if (Assign(spacing_, value)) Paint();
}

void TkvCommutator::SetAutoSize(bool value) {
  if (!Assign(autoSize_, value)) return;
  if (!autoSize_) {
    // The size is the user's again; the counts follow from it.
    setMinimumSize(0, 0);
    // ApplySizing had pinned both limits with setFixedSize; unless both are lifted, the control
    // could not be resized.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  Paint();
}

void TkvCommutator::SetRowCount(int value) {
  if (value == rowCount_) return;
  rowCount_ = std::clamp(value, kMinCount, kMaxCount);
  ClampIndexToCounts();
  Paint();
}

void TkvCommutator::SetLineCount(int value) {
  if (value == lineCount_) return;
  lineCount_ = std::clamp(value, kMinCount, kMaxCount);
  ClampIndexToCounts();
  Paint();
}

void TkvCommutator::SetSwitchIndex(int value) {
  if (value == switchIndex_) return;
  // Past the end falls back to switch 0, below -1 becomes -1: with 10 x 2 switches, 25 gives 0 and
  // -7 gives -1. allowAllUp_ is not consulted here; it governs only clicks in HitTest.
  const int last = rowCount_ * lineCount_ - 1;
  switchIndex_ = value > last ? 0 : std::max(value, -1);
  Paint();
  NotifyIndexChanged();
  // Emitted last, so that a handler finds the index stored and the buffer already redrawn.
  emit OnChange(this);
}

// A lit switch that no longer exists gives way to switch 0, without OnChange.
void TkvCommutator::ClampIndexToCounts() {
  // An index of -1 passes this test and stays -1.
  if (switchIndex_ <= rowCount_ * lineCount_ - 1) return;
  switchIndex_ = 0;
  NotifyIndexChanged();
}

void TkvCommutator::NotifyIndexChanged() {
  QAccessibleValueChangeEvent event(this, switchIndex_);
  SendAccessibleEvent(&event);
  update();  // the keyboard focus mark follows the lit switch
}

void TkvCommutator::SetSwitchNamer(SwitchNamer namer) { namer_ = std::move(namer); }

QString TkvCommutator::SwitchName(int index) const {
  // The namer receives the index as it is, counted from 0 and possibly -1; the names made below
  // count from 1.
  if (namer_) return namer_(index);
  if (index < 0) return QStringLiteral("aucun");
  return QString::number(index + 1);
}

// --- Sizing and painting ---

void TkvCommutator::ApplySizing() {
  if (autoSize_) {
    int thickness = lineCount_ * switchHeight_ + 2 * borderMargin_ + (lineCount_ - 1) * spacing_;
    // The thickness is rounded up to an even number: one line of height 13 with margin 2 gives 17,
    // hence 18.
    if (thickness % 2 != 0) ++thickness;
    const int length = rowCount_ * switchWidth_ + 2 * borderMargin_ + (rowCount_ - 1) * spacing_;
    const QSize wanted = orientation_ == voHorizontal ? QSize(length, thickness)
                                                      : QSize(thickness, length);
    // setFixedSize can lead through resizeEvent back to Paint and here; the comparison ends that
    // round once size and limits agree.
    if (wanted != size() || minimumSize() != wanted || maximumSize() != wanted)
      setFixedSize(wanted);
    return;
  }
  // Too small a control for one switch still keeps one: the counts stay within 1-100.
  const int along = orientation_ == voHorizontal ? width() : height();
  const int across = orientation_ == voHorizontal ? height() : width();
  // n switches have n - 1 gaps, so one gap is added before dividing by switch plus gap. Length
  // 194, switch 13, gap 6 and margin 2 give (194 + 6 - 4) / 19 = 10. A sum of zero or less would
  // make the division meaningless, and the old count stays.
  if (switchWidth_ + spacing_ > 0)
    rowCount_ = std::clamp((along + spacing_ - 2 * borderMargin_) / (switchWidth_ + spacing_),
                           kMinCount, kMaxCount);
  if (switchHeight_ + spacing_ > 0)
    lineCount_ = std::clamp((across + spacing_ - 2 * borderMargin_) / (switchHeight_ + spacing_),
                            kMinCount, kMaxCount);
  ClampIndexToCounts();
}

void TkvCommutator::SyncPixelRatio() {
  const qreal ratio = devicePixelRatioF();
  switchOn_->SetPixelRatio(ratio);
  switchOff_->SetPixelRatio(ratio);
  ledOn_->SetPixelRatio(ratio);
  ledOff_->SetPixelRatio(ratio);
  // The size in real pixels must be rounded just as in RecreateBackBuffer and paintEvent;
  // otherwise the buffer would never match and every paint event would redraw it and ask for
  // another.
  const QSize pixels(static_cast<int>(std::lround(width() * ratio)),
                     static_cast<int>(std::lround(height() * ratio)));
  if (backBuffer_.size() != pixels || backBuffer_.devicePixelRatio() != ratio)
    RecreateBackBuffer();
}

void TkvCommutator::RecreateBackBuffer() {
  const qreal ratio = devicePixelRatioF();
  // The new image has undefined content until Paint fills it.
  backBuffer_ = QImage(static_cast<int>(std::lround(width() * ratio)),
                       static_cast<int>(std::lround(height() * ratio)), QImage::Format_RGB32);
  backBuffer_.setDevicePixelRatio(ratio);
}

void TkvCommutator::Paint() {
  if (!constructed_) return;
  // Sizing comes first, since it can change the control's size, on which the buffer depends, and
  // the counts, on which the cells depend.
  ApplySizing();
  SyncPixelRatio();
  if (backBuffer_.isNull()) return;
  QPainter painter(&backBuffer_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(0, 0, width(), height()), bgColor_);
  // This may redraw the face bitmaps, so it has to precede DrawCells, which copies them.
  MatchFaceBackColors();
  if (borderStyle_ != bsNone) DrawFrame(painter);
  DrawCells(painter);
  painter.end();
  update();
}

// A round LED sits on the colour of its switch.
void TkvCommutator::MatchFaceBackColors() {
  const auto match = [](TkvBasicShape& face, const QColor& color) {
    // With RepaintOwner left on, a changed colour would call Paint from within Paint and open a
    // second painter on the same buffer.
    face.SetRepaintOwner(false);
    face.SetBackColor(color);
    face.SetRepaintOwner(true);
  };
  match(*ledOn_, switchOn_->ActiveColor());
  match(*ledOff_, switchOff_->InactiveColor());
  match(*switchOn_, switchOn_->ActiveColor());
  match(*switchOff_, switchOff_->InactiveColor());
}

// Lines include their start point and exclude their end point; bsSingle looks like bsRaised.
void TkvCommutator::DrawFrame(QPainter& painter) const {
  const int w = width(), h = height();
  const QColor first = borderStyle_ == bsLowered ? kv_colors::gray : kv_colors::white;
  const QColor second = borderStyle_ == bsLowered ? kv_colors::white : kv_colors::gray;
  // By that rule the corner (w-1,0) belongs to none of the four lines and keeps the background
  // colour.
  painter.fillRect(QRect(0, 0, 1, h - 1), first);       // (0,0) to (0,h-1)
  painter.fillRect(QRect(0, 0, w - 1, 1), first);       // (0,0) to (w-1,0)
  painter.fillRect(QRect(0, h - 1, w - 1, 1), second);  // (0,h-1) to (w-1,h-1)
  painter.fillRect(QRect(w - 1, 1, 1, h - 1), second);  // (w-1,h-1) to (w-1,0)
}

QRect TkvCommutator::CellRect(int position, int line) const {
  // switchWidth_ is measured along the line in both orientations. With width 13, gap 6 and margin
  // 2, position 3 starts at 19 * 3 + 2 = 59, as x when horizontal and as y when vertical.
  if (orientation_ == voHorizontal)
    return QRect((switchWidth_ + spacing_) * position + borderMargin_,
                 (switchHeight_ + spacing_) * line + borderMargin_, switchWidth_, switchHeight_);
  return QRect((switchHeight_ + spacing_) * line + borderMargin_,
               (switchWidth_ + spacing_) * position + borderMargin_, switchHeight_, switchWidth_);
}

void TkvCommutator::DrawCells(QPainter& painter) const {
  for (int p = 0; p < rowCount_; ++p) {
    for (int l = 0; l < lineCount_; ++l) {
      const QRect cell = CellRect(p, l);
      const bool lit = rowCount_ * l + p == switchIndex_;
      const QImage& face = lit ? switchOn_->FaceBitmap() : switchOff_->FaceBitmap();
      // The source is the whole bitmap in real pixels and the target the cell, so a new cell size
      // needs no new face.
      if (!face.isNull()) painter.drawImage(QRectF(cell), face, QRectF(face.rect()));
      if (!showLed_) continue;
      const TkvBasicShape& led = lit ? static_cast<const TkvBasicShape&>(*ledOn_) : *ledOff_;
      // Halves are cut off: a LED of 4 in a cell of 13 gets 4 pixels before it and 5 after.
      const int left = cell.left() + (cell.width() - led.Width()) / 2;
      const int top = cell.top() + (cell.height() - led.Height()) / 2;
      if (!led.FaceBitmap().isNull()) painter.drawImage(QPointF(left, top), led.FaceBitmap());
    }
  }
}

QSize TkvCommutator::sizeHint() const { return size(); }

void TkvCommutator::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (backBuffer_.devicePixelRatio() != ratio ||
      backBuffer_.size() != QSize(static_cast<int>(std::lround(width() * ratio)),
                                  static_cast<int>(std::lround(height() * ratio))))
    Paint();
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), backBuffer_);
  if (hasFocus() && switchIndex_ >= 0) {
    // Where the keyboard is: a dotted frame in the gap around the lit switch.
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRect cell = CellRect(SwitchRow(), SwitchLine());
    // Half a pixel outwards centres the one-pixel line on the pixels next to the cell, not on the
    // cell itself.
    painter.drawRect(QRectF(cell).adjusted(-0.5, -0.5, 0.5, 0.5));
  }
}

void TkvCommutator::resizeEvent(QResizeEvent*) {
  RecreateBackBuffer();
  Paint();
}

// --- Mouse ---

void TkvCommutator::HitTest(int x, int y) {
  // The far edge of the last switch: 10 switches of 13, gap 6 and margin 2 give 54 + 2 + 130 =
  // 186. Points beyond it are ignored.
  const int extent = (rowCount_ - 1) * spacing_ + borderMargin_ + rowCount_ * switchWidth_;
  const bool horizontal = orientation_ == voHorizontal;
  const int along = horizontal ? x : y;
  const int across = horizontal ? y : x;
  if (along > extent) return;
  const int alongSize = (horizontal ? width() : height()) - borderMargin_;
  const int acrossSize = (horizontal ? height() : width()) - borderMargin_;
  if (alongSize <= 0 || acrossSize <= 0) return;
  // A proportional mapping; the margins past the last switch and below the last line count
  // as that switch and that line.
  const int position = std::clamp(along * rowCount_ / alongSize, 0, rowCount_ - 1);
  const int line = std::clamp(across * lineCount_ / acrossSize, 0, lineCount_ - 1);
  // Gaps have no dead zone. With the sizes above and a control 188 long, alongSize is 186: 55
  // gives 550 / 186 = 2 and 57 gives 3, though both lie in the gap between these switches. Point
  // 186 gives 10, which the clamp turns into 9.
  const int index = position + line * rowCount_;
  // Without allowAllUp_ a hit on the lit switch reaches SetSwitchIndex with an unchanged value,
  // and OnChange is not emitted.
  if (index == switchIndex_ && allowAllUp_)
    SetSwitchIndex(-1);
  else
    SetSwitchIndex(index);
}

namespace {
QPoint PixelOf(const QMouseEvent* event) {
  // Rounding down turns -0.4 into -1, which mouseMoveEvent rejects as outside; a plain cast would
  // give 0.
  return QPoint(static_cast<int>(std::floor(event->position().x())),
                static_cast<int>(std::floor(event->position().y())));
}
}  // namespace

void TkvCommutator::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = PixelOf(event);
  HitTest(at.x(), at.y());
  Paint();
  dragging_ = true;
}

void TkvCommutator::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = PixelOf(event);
  // While the button is held Qt goes on sending moves from outside the control; they leave the
  // selection alone.
  if (at.x() < 0 || at.x() > width() || at.y() < 0 || at.y() > height()) return;
  HitTest(at.x(), at.y());
  Paint();
}

void TkvCommutator::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

// --- Keyboard ---

void TkvCommutator::MoveSelection(int positionStep, int lineStep) {
  // With no switch lit, any of the movement keys lights switch 0, whatever its direction.
  if (switchIndex_ < 0) {
    SetSwitchIndex(0);
    return;
  }
  // Movement stops at the ends and does not wrap: with 10 per line, Right on index 9 stays at 9
  // and OnChange is not emitted.
  const int position = std::clamp(SwitchRow() + positionStep, 0, rowCount_ - 1);
  const int line = std::clamp(SwitchLine() + lineStep, 0, lineCount_ - 1);
  SetSwitchIndex(line * rowCount_ + position);
}

void TkvCommutator::keyPressEvent(QKeyEvent* event) {
  // Along a line is left-right when lines run horizontally, up-down when they run vertically.
  const bool horizontal = orientation_ == voHorizontal;
  switch (event->key()) {
    case Qt::Key_Left: horizontal ? MoveSelection(-1, 0) : MoveSelection(0, -1); break;
    case Qt::Key_Right: horizontal ? MoveSelection(1, 0) : MoveSelection(0, 1); break;
    case Qt::Key_Up: horizontal ? MoveSelection(0, -1) : MoveSelection(-1, 0); break;
    case Qt::Key_Down: horizontal ? MoveSelection(0, 1) : MoveSelection(1, 0); break;
    // No line is longer than kMaxCount, so this step reaches the end of the line from any
    // position, and the clamp stops it there.
    case Qt::Key_Home: MoveSelection(-kMaxCount, 0); break;
    case Qt::Key_End: MoveSelection(kMaxCount, 0); break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void TkvCommutator::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The focus mark is not part of the back buffer, so a new paint event is enough and Paint is not
  // needed.
  update();
}

void TkvCommutator::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace velnoris
