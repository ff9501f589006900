// The calls the capture loop and the commands make into the active plug-in.
#include "common/errors.h"
#include "common/paths.h"
#include "engine/core.h"
#include "host/plugin_library.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

PluginLibrary& ActiveLibrary(Core& core, bool bound, const char* entry) {
  const TPlugin& plugin = core.host.ActivePlugin;
  if (!plugin.Loaded || !plugin.Handle)
    throw Error("Aucun plugin n'est actuellement charg\xE9.");
  if (!bound)
    throw Error(std::string("La fonction ") + entry + " n'existe pas dans le plugin " +
                ExtractFileName(plugin.PluginFileName) + ".");
  return *plugin.Handle;
}

}  // namespace

bool PluginReadValues(Core& core, AnalogValues& analog, DigitalValues& digital) {
  hwl_flag ok = 0;
  try {
    PluginLibrary& library = ActiveLibrary(core, core.host.Bound.ReadValues, "ReadValues");
    // An isolated library allows a read ten intervals of the capture that makes it.
    const int32_t interval = core.settings.CaptureInterval;
    library.SetCaptureInterval(interval > 0 ? static_cast<uint32_t>(interval) : 0);
    library.ReadValues(analog.data(), analog.size() - 1, digital.data(), digital.size() - 1, &ok);
  } catch (const Error&) {
    return false;  // the capture stops; nothing is shown
  }
  return ok != 0;
}

bool PluginRunTest(Core& core) {
  hwl_flag ok = 0;
  ActiveLibrary(core, core.host.Bound.RunTest, "RunTest").RunTest(&ok);
  return ok != 0;
}

bool PluginResetHard(Core& core) {
  hwl_flag ok = 0;
  ActiveLibrary(core, core.host.Bound.ResetHard, "ResetHard").ResetHard(&ok);
  return ok != 0;
}

}  // namespace velnoris
