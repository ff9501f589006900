#pragma once
// The progress window of long operations in the user-interface thread: a borderless yellow
// box with a blue frame, two text lines and a bar. It is created hidden at start-up, lives for
// the whole run and keeps its texts until they are changed.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velnoris {

class TfmProgress : public QWidget {
  Q_OBJECT

 public:
  explicit TfmProgress(QWidget* parent = nullptr);

  // Shows the window without waiting (restored first when minimised).
  void ShowProgress();
  // Sets the bar's range; a non-empty text replaces its line, an empty one leaves it. Then the
  // pending events are dispatched, so the window is drawn at once.
  void SetProgress(int min, int max, const QString& line1, const QString& line2);
  void SetProgressPosition(int position);
  void HideProgress();

  // The share done of an operation, as the program's platform services report it: the caption
  // on the first line, the bar from 0 to 100 at `percent`. Shows the window when it is hidden
  // and draws it at once, without running the user's commands in between.
  void ShowShare(const QString& caption, int percent);

  // While an operation can be cancelled the window shows "Annuler" (Escape presses it too);
  // in the meantime only this window takes the user's input, so no other command can run in
  // the middle of the operation.
  void SetCancellable(bool on);
  bool CancelRequested() const { return cancelRequested_; }

  QString Line1() const;
  QString Line2() const;
  QProgressBar* Bar() const { return bar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* line1_;
  QLabel* line2_;
  QProgressBar* bar_;
  QPushButton* btnCancel_;
  bool cancellable_ = false;
  bool cancelRequested_ = false;
};

}  // namespace velnoris
