// Linked into a second build of a plug-in test program: every library it opens runs in a
// helper process, so the same cases check the isolated mode.
#include "host/plugin_isolation.h"

namespace {

struct IsolatedMode {
  IsolatedMode() {
    velnoris::IsolationOptions options;
    options.helperProgram = VELNORIS_BIN_DIR "/velnoris-hwl-host";
    velnoris::SetIsolationOptions(options);
    velnoris::SetPluginIsolation(true);
  }
} gIsolatedMode;

}  // namespace
