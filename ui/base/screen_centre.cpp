/*
 * Works out a window's centred position from its current size, so size it before the call.
 */
#include "ui/base/screen_centre.h"

#include <QGuiApplication>
#include <QScreen>

namespace velnoris {

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame(QPoint(0, 0), window.size());
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace velnoris
