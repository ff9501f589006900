#pragma once

namespace velnoris {

struct Core;

// The first closing rule of the main window: while a capture runs, closing is refused with the
// message "Acquisition en cours !". True when closing may go on to the save questions.
bool CaptureAllowsClose(Core& core);

}  // namespace velnoris
