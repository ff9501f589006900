#include "ui/platform/modal_windows.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace velnoris {

void CloseModalWindows() {
  // Capped: a window that refuses to go is hidden, and the walk never spins.
  constexpr int kMaxWindows = 64;
  for (int i = 0; i < kMaxWindows; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) break;
    popup->close();
    if (QApplication::activePopupWidget() == popup) popup->hide();
  }
  for (int i = 0; i < kMaxWindows; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    if (QApplication::activeModalWidget() == modal) modal->hide();
  }
}

}  // namespace velnoris
