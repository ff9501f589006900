/*
 * Passes the closing rules as a chain of early returns: the first refusal ends the function, and
 * each modified flag is read when its turn comes.
 */
#include "engine/close_query.h"

#include "engine/core.h"
#include "engine/data_commands.h"

namespace velnoris {

bool CaptureAllowsClose(const CaptureState& capture, PlatformServices& platform) {
  if (!capture.CaptureRunning) return true;
  platform.ShowMessage("Acquisition en cours !");
  return false;
}

bool QueryClose(Core& core, const std::function<bool()>& askSaveConfig) {
  if (!CaptureAllowsClose(core.capture, core.platform)) return false;
  // An empty askSaveConfig skips the question and closing goes on. It must be tested before the
  // call, since calling an empty std::function throws.
  if (core.documents.ConfigModified && askSaveConfig && !askSaveConfig()) return false;
  if (core.documents.DataModified) {
    switch (AskSaveData(core.platform)) {
      case Answer::Yes:
        ActDataSave(core);
        // Still modified: the save dialog was cancelled, so nothing was saved.
        if (core.documents.DataModified) return false;
        break;
      case Answer::No: break;
      case Answer::Cancel: return false;
    }
  }
  return true;
}

}  // namespace velnoris
