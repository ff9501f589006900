#include "engine/plugin_commands.h"

#include <exception>
#include <string>

#include "common/paths.h"
#include "engine/core.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

// "<prefix>"<plug-in name>" : " followed by " OK" or " Erreur !".
void ShowResult(Core& core, const char* prefix, bool ok) {
  if (!core.settings.ShowMsgPluginTestResult) return;
  const std::string name = ExtractFileNameWithoutExt(core.host.ActivePlugin.PluginFileName);
  core.platform.ShowMessage(std::string(prefix) + "\"" + name + "\" : " + (ok ? " OK" : " Erreur !"));
}

}  // namespace

void ActCaptureRunTest(Core& core) {
  RequirePluginLoaded(core.host, core.platform);
  bool ok = false;
  try {
    ok = PluginRunTest(core.host);
  } catch (...) {
    ReportPluginFault(core.platform, kPluginTestFailed, std::current_exception(), &core.host.ActivePlugin);
  }
  ShowResult(core, "Test interne du plugin ", ok);
}

void ActCaptureDoResetHard(Core& core) {
  if (!core.host.ActivePlugin.Loaded) {
    core.platform.ShowMessage("Aucun plugin n'est actuellement charg\xE9.");
    return;
  }
  bool ok = false;
  try {
    ok = PluginResetHard(core.host);
  } catch (...) {
    ReportPluginFault(core.platform, kPluginResetFailed, std::current_exception(), &core.host.ActivePlugin);
  }
  ShowResult(core, "Reset mat\xE9riel du plugin ", ok);
}

}  // namespace velnoris
