#pragma once
// The closing rules of the main window, for the window's close box and the Quit command alike.
#include <functional>

namespace velnoris {

struct CaptureState;
struct Core;
class PlatformServices;

// The first closing rule: while a capture runs, closing is refused with the message
// "Acquisition en cours !". True when closing may go on to the save questions.
bool CaptureAllowsClose(const CaptureState& capture, PlatformServices& platform);

// All the rules in order: the capture refusal, then (ConfigModified) the configuration question
// through askSaveConfig, which returns false for Cancel, then (DataModified) the data question:
// Yes saves and closes, No closes, Cancel keeps the window. Cancel at any question asks nothing
// more. True when the window may close. An error while saving, or a save dialog left without a
// name after Yes, keeps the window open: the data are never dropped unsaved.
bool QueryClose(Core& core, const std::function<bool()>& askSaveConfig);

}  // namespace velnoris
