#pragma once
// Dialogs that open in the middle of the screen, as the windows they replace did.
#include <QWidget>

namespace velnoris {

// Moves `window` so that its frame is centred in the primary screen's available area (the
// desktop without its panels); leaves it where it is when there is no screen.
void CentreOnScreen(QWidget& window);

}  // namespace velnoris
