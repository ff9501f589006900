#pragma once
// The one way a command runs, from the window's actions and from the headless program alike.
#include <functional>

namespace velnoris {

class PlatformServices;

// Runs `command`: an Error goes to the general error box with its own text, a SilentAbort ends
// the command quietly. True when the command ran to its end.
bool DispatchCommand(PlatformServices& platform, const std::function<void()>& command);

}  // namespace velnoris
