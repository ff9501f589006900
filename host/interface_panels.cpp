// Status panels 1 and 2: the active plug-in's name and the ports it drives.
#include <string>

#include "common/paths.h"
#include "engine/core.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

std::string PortsText(const TPlugin& plugin, const TAppSettings& settings) {
  std::string text;
  if (plugin.LPTAvail) {
    if (settings.PortLPTToUse == 632) text += "LPT2,";
    else if (settings.PortLPTToUse == 888) text += "LPT1,";
  }
  if (plugin.COMAvail) {
    switch (settings.PortCOMToUse) {
      case 744: text += "COM4,"; break;
      case 760: text += "COM2,"; break;
      case 1000: text += "COM3,"; break;
      case 1016: text += "COM1,"; break;
      default: break;
    }
  }
  if (plugin.JOYAvail && settings.PortJOYToUse == 513) text += "JOY1,";
  if (!text.empty()) text.pop_back();  // the trailing comma
  return text;
}

}  // namespace

void UpdateInterfacePanels(Core& core) {
  const TPlugin& plugin = core.host.ActivePlugin;
  core.SetStatusPanel(1, plugin.Loaded ? ExtractFileNameWithoutExt(plugin.PluginFileName) : std::string());
  core.SetStatusPanel(2, PortsText(plugin, core.settings));
}

}  // namespace velnoris
