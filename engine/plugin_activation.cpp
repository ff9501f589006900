// Activation of a plug-in: load, bind, ports, InitHard, labels, channel defaults.
#include "engine/plugin_activation.h"

#include <exception>

#include "common/paths.h"
#include "engine/channel_model.h"
#include "engine/core.h"
#include "engine/series_plotting.h"
#include "host/plugin_registry.h"

namespace velnoris {

void ActivatePlugin(Core& core, const std::string& text) {
  PluginHost& host = core.host;
  try {
    // A plug-in that does not load only gets a message here; an exception from a later step skips
    // the steps after it and goes on to the caller once the panels are refreshed.
    if (LoadPlugin(host, core, PluginNameOf(text))) {
      BindEntryPoints(host);
      ApplyPortAddresses(host, core.platform, core.PortsToUse());
      InitHardware(host, core.platform);  // its result does not stop the activation
      LoadInputLabels(core);
      ApplyPluginChannelDefaults(core);
    } else {
      core.platform.ShowMessage("Le chargement du plugin a \xE9" "chou\xE9.");
    }
  } catch (...) {
    UpdateInterfacePanels(core);  // the panels follow the record even when activation stops
    throw;
  }
  UpdateInterfacePanels(core);
}

void LoadInputLabels(Core& core) {
  // Kept outside the try, so the abort raised without a plug-in is not reported as a fault of the
  // plug-in.
  RequirePluginLoaded(core.host, core.platform);
  try {
    // All labels are read before the first caption is written, so a fault while reading leaves
    // every caption as it was.
    const auto captions = ReadInputLabels(core.host, core.platform);
    for (std::size_t i = 0; i < captions.size(); ++i) core.channels.Inputs[i].Caption = captions[i];
    ReinitSeries(core);
  } catch (...) {
    ReportPluginFault(core.platform, kPluginTestFailed, std::current_exception());
  }
}

void UpdateInterfacePanels(Core& core) {
  const InterfacePanelTexts texts = InterfacePanelsOf(core.host.ActivePlugin, core.PortsToUse());
  core.SetStatusPanel(StatusPanel::Plugin, texts.plugin);
  core.SetStatusPanel(StatusPanel::Ports, texts.ports);
}

void Core::PluginRecordChanged() { UpdateInterfacePanels(*this); }

// These setters change the setting alone: they neither call ApplyPortAddresses for a loaded
// plug-in nor refresh the ports panel.
void SetLPTPort(Core& core, uint16_t address) { core.settings.PortLPTToUse = address; }
void SetCOMPort(Core& core, uint16_t address) { core.settings.PortCOMToUse = address; }
void SetJOYPort(Core& core, uint16_t address) { core.settings.PortJOYToUse = address; }

}  // namespace velnoris
