#pragma once
// The text of a status panel that changes on every capture tick (the run indicator): shown when
// the chart's next frame is due, the latest text winning, so that a 10 ms capture repaints the
// panel no more often than the chart and in the same pass (one upload to the screen for both),
// instead of a hundred times a second on its own. Without a frame for a while (nothing drawn),
// a text shows after a short wait; the first text after a quiet spell shows at once.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;

namespace velnoris {

class PacedPanelText : public QObject {
 public:
  explicit PacedPanelText(QLabel& label);
  void SetText(const QString& text);
  // The chart's frame is due: the pending text shows with it.
  void ShowPending();

 private:
  QLabel& label_;
  QString pending_;
  bool hasPending_ = false;
  QTimer fallback_;
  QElapsedTimer sinceShown_;
};

}  // namespace velnoris
