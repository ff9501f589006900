#pragma once
// The text of a status panel that changes on every capture tick (the run indicator): shown at
// most once per screen frame, the latest text winning, so that a 10 ms capture repaints the
// panel (and flushes the window) no more often than the chart, instead of a hundred times a
// second. A text set after a quiet spell shows at once.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;

namespace velnoris {

class PacedPanelText : public QObject {
 public:
  PacedPanelText(QLabel& label, int frameMs = 16);
  void SetText(const QString& text);

 private:
  void Show();
  QLabel& label_;
  int frameMs_;
  QString pending_;
  QTimer timer_;
  QElapsedTimer sinceShown_;
};

}  // namespace velnoris
