// The calls the capture loop and the commands make into the active plug-in.
#include "common/errors.h"
#include "common/paths.h"
#include "host/plugin_library.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

PluginLibrary& ActiveLibrary(PluginHost& host, bool bound, const char* entry) {
  const TPlugin& plugin = host.ActivePlugin;
  if (!plugin.Loaded || !plugin.Handle)
    throw Error("Aucun plugin n'est actuellement charg\xE9.");
  if (!bound)
    throw Error(std::string("La fonction ") + entry + " n'existe pas dans le plugin " +
                ExtractFileName(plugin.PluginFileName) + ".");
  return *plugin.Handle;
}

}  // namespace

bool PluginReadValues(PluginHost& host, AnalogValues& analog, DigitalValues& digital,
                      std::string* why) {
  hwl_flag ok = 0;
  try {
    ActiveLibrary(host, host.Bound.ReadValues, "ReadValues")
        .ReadValues(analog.data(), analog.size() - 1, digital.data(), digital.size() - 1, &ok);
  } catch (const Error& error) {
    if (why) *why = error.Text();
    return false;
  }
  if (ok == 0 && why) *why = "Le plugin a signal\xE9 l'\xE9" "chec de sa lecture.";
  return ok != 0;
}

bool PluginRunTest(PluginHost& host) {
  hwl_flag ok = 0;
  ActiveLibrary(host, host.Bound.RunTest, "RunTest").RunTest(&ok);
  return ok != 0;
}

bool PluginResetHard(PluginHost& host) {
  hwl_flag ok = 0;
  ActiveLibrary(host, host.Bound.ResetHard, "ResetHard").ResetHard(&ok);
  return ok != 0;
}

}  // namespace velnoris
