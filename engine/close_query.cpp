#include "engine/close_query.h"

#include "engine/core.h"

namespace velnoris {

bool CaptureAllowsClose(Core& core) {
  if (!core.channels.CaptureRunning) return true;
  core.platform.ShowMessage("Acquisition en cours !");
  return false;
}

}  // namespace velnoris
