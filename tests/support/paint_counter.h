#pragma once
// Counts the paint events a widget receives: installed as its event filter, it lets a test or a
// benchmark see how often the window really repainted.
#include <QEvent>
#include <QObject>

namespace velnoris::test_support {

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace velnoris::test_support
