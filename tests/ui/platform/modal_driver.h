#pragma once
// Answers the modal windows a test opens: each step waits for a modal window of its kind on top
// and acts on it. Polls every 10 ms from a timer, so it runs inside the windows' own event
// loops; after about 5 s it gives up, closes every modal window and says so, so a step that
// never matches fails the test instead of hanging it.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace velnoris::test_support {

class ModalDriver {
 public:
  using Action = std::function<void(QWidget*)>;

  ModalDriver() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  }

  // The next modal window that `matches` gets `action`.
  void Then(std::function<bool(QWidget*)> matches, Action action) {
    steps_.push_back({std::move(matches), std::move(action)});
    polls_ = 0;
    timer_.start();
  }
  template <typename W>
  void ThenOn(std::function<void(W*)> action) {
    Then([](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
         [action](QWidget* w) { action(qobject_cast<W*>(w)); });
  }

  bool Done() const { return steps_.empty(); }
  bool GaveUp() const { return gaveUp_; }
  int Remaining() const { return static_cast<int>(steps_.size()); }

 private:
  struct Step {
    std::function<bool(QWidget*)> matches;
    Action action;
  };

  void Poll() {
    if (steps_.empty()) {
      timer_.stop();
      return;
    }
    if (++polls_ > kMaxPolls) {
      gaveUp_ = true;
      steps_.clear();
      timer_.stop();
      while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
          dialog->reject();
        } else {
          modal->close();
        }
        if (modal == QApplication::activeModalWidget()) break;
      }
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || !steps_.front().matches(modal)) return;
    Action action = std::move(steps_.front().action);
    steps_.pop_front();
    polls_ = 0;
    // Run outside this timer's callback: an action that opens a modal window of its own (a
    // question from the dialog) would otherwise hold the timer, which Qt does not re-enter.
    QTimer::singleShot(0, modal, [action, modal] { action(modal); });
  }

  static constexpr int kMaxPolls = 500;
  QTimer timer_;
  std::deque<Step> steps_;
  int polls_ = 0;
  bool gaveUp_ = false;
};

// The box's button text without its mnemonic marker.
inline QString ButtonText(QMessageBox* box, QMessageBox::StandardButton which) {
  QAbstractButton* button = box->button(which);
  return button ? button->text().remove(QLatin1Char('&')) : QString();
}

}  // namespace velnoris::test_support
