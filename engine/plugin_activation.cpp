// Activation of a plug-in: load, bind, ports, InitHard, labels, channel defaults.
#include "engine/plugin_activation.h"

#include <exception>

#include "common/errors.h"
#include "common/paths.h"
#include "host/plugin_library.h"
#include "engine/channel_model.h"
#include "engine/core.h"
#include "engine/series_plotting.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

constexpr const char* kLoadFailed = "Le chargement du plugin a \xE9" "chou\xE9.";

// "Le chargement du plugin a échoué.", then what went wrong when the library said why.
std::string LoadFailureText(const std::string& why) { return why.empty() ? kLoadFailed : kLoadFailed + ("\r" + why); }

}  // namespace

void ActivatePlugin(Core& core, const std::string& text) {
  PluginHost& host = core.host;
  try {
    std::string why;
    if (!LoadPlugin(host, core, PluginNameOf(text), &why)) {
      core.platform.ShowMessage(LoadFailureText(why));
    } else if (BindEntryPoints(host, &why); !host.ActivePlugin.Loaded) {
      // A descriptive entry faulted: its reason and how to load it again, not "no plug-in
      // loaded" from the next step; the activation ends there.
      core.platform.ShowMessage(kLoadFailed + ("\r" + WithReloadHint(why)));
      throw SilentAbort();
    } else {
      ApplyPortAddresses(host, core.platform, core.PortsToUse());
      std::string fault;
      // Its answer does not stop the activation; a fault of its library does: nothing more can
      // be asked of it, and the next calls would only say so instead of the reason.
      if (!InitHardware(host, core.platform, &fault) && host.ActivePlugin.Handle->Faulted())
        throw Error("L'initialisation du mat\xE9riel par le plugin " + ExtractFileName(host.ActivePlugin.PluginFileName) +
                    " a \xE9" "chou\xE9" "e.\r" + WithReloadHint(fault));
      LoadInputLabels(core);
      ApplyPluginChannelDefaults(core.channels, core.series, core.host.ActivePlugin, core.platform);
    }
  } catch (...) {
    // The panels follow the record even when activation stops.
    UpdateInterfacePanels(core.statusPanels, core.host.ActivePlugin, core.PortsToUse());
    throw;
  }
  UpdateInterfacePanels(core.statusPanels, core.host.ActivePlugin, core.PortsToUse());
}

void LoadInputLabels(Core& core) {
  RequirePluginLoaded(core.host, core.platform);
  try {
    const auto captions = ReadInputLabels(core.host, core.platform);
    for (std::size_t i = 0; i < captions.size(); ++i) core.channels.Inputs[i].Caption = captions[i];
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  } catch (...) {
    ReportPluginFault(core.platform, kPluginTestFailed, std::current_exception(), &core.host.ActivePlugin);
  }
}

void UpdateInterfacePanels(StatusPanels& panels, const TPlugin& plugin, PortChoice ports) {
  const InterfacePanelTexts texts = InterfacePanelsOf(plugin, ports);
  panels.Set(StatusPanel::Plugin, texts.plugin);
  panels.Set(StatusPanel::Ports, texts.ports);
}

void Core::PluginRecordChanged() {
  UpdateInterfacePanels(statusPanels, host.ActivePlugin, PortsToUse());
}

void SetLPTPort(TAppSettings& settings, uint16_t address) { settings.PortLPTToUse = address; }
void SetCOMPort(TAppSettings& settings, uint16_t address) { settings.PortCOMToUse = address; }
void SetJOYPort(TAppSettings& settings, uint16_t address) { settings.PortJOYToUse = address; }

}  // namespace velnoris
