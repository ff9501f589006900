/*
 * Draws a small frameless window and keeps it current while a long operation holds the
 * user-interface thread. The operation calls SetProgress or ShowShare, which update the texts and
 * the bar and then run pending events so that the window repaints. SetCancellable decides how
 * ShowShare treats input: held back, or let through to this window alone by an InputOnlyTo filter.
 * Cancelling only sets a flag, which the operation must read through CancelRequested.
 */
#include "ui/windows/frm_progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>
#include <QPainter>
#include <QProgressBar>

#include <algorithm>

#include "ui/base/form_controls.h"
#include "ui/base/form_font.h"

namespace velnoris {
namespace {

const QColor kYellow(255, 255, 0);
const QColor kBlue(0, 0, 255);
constexpr int kFrameWidth = 4;

QLabel* MakeLine(QWidget* parent, const char* name, int top) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  QFont font = SansSerifFont(8);
  font.setBold(true);
  label->setFont(font);
  SetTextColor(*label, kBlue);
  label->setGeometry(16, top, 329, 16);
  return label;
}

// Close counts as input, so the filter also keeps other windows from being closed; paint and timer
// events fall to the default and pass.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// Lets the user's input reach one window only, while the operation it shows holds the thread.
class InputOnlyTo final : public QObject {
 public:
  // Installed on the application, the filter sees events before their targets do, and lasts as
  // long as this object's scope.
  explicit InputOnlyTo(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
  ~InputOnlyTo() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* target, QEvent* event) override {
    if (!IsUserInput(event->type())) return false;
    // The system's input reaches a window first, then its widgets.
    if (auto* handle = qobject_cast<QWindow*>(target)) return handle != window_.windowHandle();
    auto* widget = qobject_cast<QWidget*>(target);
    // True drops the event. A click on the cancel button has this window as its window() and
    // passes; a key for another window is lost, not postponed.
    return widget == nullptr || widget->window() != &window_;
  }

 private:
  QWidget& window_;
};

}  // namespace

TfmProgress::TfmProgress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      line1_(MakeLine(this, "lblLine1", 16)),
      line2_(MakeLine(this, "lblLine2", 40)),
      bar_(new QProgressBar(this)),
      btnCancel_(new QPushButton(QStringLiteral("Annuler"), this)) {
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  // Covers the right end of the second line, and lies above it because it was created later.
  btnCancel_->setGeometry(270, 38, 75, 24);
  btnCancel_->hide();
  connect(btnCancel_, &QPushButton::clicked, this, [this] {
    // The button is disabled after one press, but the flag stays set until the next
    // SetCancellable.
    cancelRequested_ = cancellable_;
    btnCancel_->setEnabled(false);
  });
  setObjectName(QStringLiteral("fmProgress"));
  setWindowTitle(QStringLiteral("Progression"));
  setFixedSize(361, 105);
  move(365, 315);
  bar_->setObjectName(QStringLiteral("pbProgress"));
  bar_->setGeometry(16, 72, 329, 16);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  line1_->clear();
  line2_->clear();
}

void TfmProgress::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBlue);
  painter.fillRect(rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth), kYellow);
}

void TfmProgress::ShowProgress() {
  if (windowState() & Qt::WindowMinimized)
    setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
}

void TfmProgress::SetProgress(int min, int max, const QString& line1, const QString& line2) {
  bar_->setRange(min, max);
  if (!line1.isEmpty()) {
    line1_->setText(line1);
    bar_->setAccessibleName(line1);  // what a screen reader says with the bar's value
  }
  if (!line2.isEmpty()) line2_->setText(line2);
  QCoreApplication::processEvents();
}

// Runs no events itself; QProgressBar ignores a position outside its range.
void TfmProgress::SetProgressPosition(int position) { bar_->setValue(position); }

void TfmProgress::HideProgress() { hide(); }

void TfmProgress::ShowShare(const QString& caption, int percent) {
  // SetProgress may have left another range. The clamp turns 120 into 100, which the bar would
  // otherwise ignore.
  bar_->setRange(0, 100);
  bar_->setValue(std::clamp(percent, 0, 100));
  if (!caption.isEmpty()) {
    line1_->setText(caption);
    bar_->setAccessibleName(caption);
  }
  if (!isVisible()) ShowProgress();
  if (cancellable_) {
    // "Annuler" can be pressed; the rest of the program's windows stay deaf meanwhile.
    const InputOnlyTo onlyHere(*this);
    QCoreApplication::processEvents();
    return;
  }
  // Drawn now, while the operation holds the thread; input waits for the operation's end.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfmProgress::SetCancellable(bool on) {
  cancellable_ = on;
  // Cleared when switching off as well, so read CancelRequested before calling
  // SetCancellable(false).
  cancelRequested_ = false;
  btnCancel_->setEnabled(on);
  btnCancel_->setVisible(on);
}

void TfmProgress::keyPressEvent(QKeyEvent* event) {
  if (cancellable_ && event->key() == Qt::Key_Escape) {
    // click() does nothing on a disabled button, so a second Escape has no effect.
    btnCancel_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

QString TfmProgress::Line1() const { return line1_->text(); }
QString TfmProgress::Line2() const { return line2_->text(); }

}  // namespace velnoris
