#pragma once
// The picture of the recording tab: two signal traces with alarm pulses, and the three spans of
// an automatic record drawn as technical-line arrows: a, all the points a record file may hold;
// b, the points kept before the first alarm; c, the points kept after the last one.
#include <QWidget>

namespace velnoris {

class TRecordWindowDiagram : public QWidget {
  Q_OBJECT

 public:
  explicit TRecordWindowDiagram(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(393, 57); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace velnoris
