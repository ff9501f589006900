#pragma once
// A status panel: a label in a sunken frame whose plain text is laid out once for each text it
// shows, not at every paint. The run indicator's panel is painted at every frame of a capture
// and cycles through four texts; a label lays its text out again at every paint. The last few
// texts shown are kept laid out.
#include <QLabel>
#include <QStaticText>
#include <array>

namespace velnoris {

class PanelLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QStaticText& LaidOut(const QString& text);

  struct Laid {
    QString text;
    QStaticText laid;
  };
  static constexpr int kKept = 6;
  std::array<Laid, kKept> laid_;
  int next_ = 0;  // the entry replaced next
  QFont laidFont_;
};

}  // namespace velnoris
