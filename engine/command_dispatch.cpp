/*
 * Turns an Error or a SilentAbort thrown by a command into a false return; other exceptions reach
 * the caller.
 */
#include "engine/command_dispatch.h"

#include "common/errors.h"
#include "common/platform_services.h"

namespace velnoris {

bool DispatchCommand(PlatformServices& platform, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const SilentAbort&) {
  } catch (const Error& error) {
    platform.ShowErrorBox(error.Text());
  }
  return false;
}

}  // namespace velnoris
