#pragma once
// A status panel: a label in a sunken frame whose plain text is laid out once for each text it
// shows, not at every paint. The run indicator's panel is painted at every frame of a capture
// and cycles through a few texts; a label lays its text out again at every paint.
#include <QLabel>
#include <QStaticText>

namespace velnoris {

class PanelLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStaticText laidOut_;
  QString laidOutText_;
  QFont laidOutFont_;
  bool laid_ = false;
};

}  // namespace velnoris
