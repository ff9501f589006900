#pragma once
// Whether the desktop named by the environment can be reached, checked before the window
// toolkit tries (it ends the process when it cannot connect).
#include <string>

namespace velnoris {

// DISPLAY (":N", "unix:N", "host:N") or WAYLAND_DISPLAY (a name in XDG_RUNTIME_DIR or a path).
// Empty when neither is set. A remote X display is taken as reachable: only the toolkit can say.
std::string DisplayName();
bool DisplayReachable();

}  // namespace velnoris
