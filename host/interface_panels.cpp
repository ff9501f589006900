// Status panels 1 and 2: the active plug-in's name and the ports it drives.
#include <string>

#include "common/paths.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

// The panel name of the port of `kind` at `address`; nothing for an address of no such port.
void AppendPort(std::string& text, PortKind kind, uint16_t address) {
  for (const PortAddress& port : PortAddresses) {
    if (port.kind == kind && port.address == address) {
      text += port.panelName;
      text += ',';
      return;
    }
  }
}

}  // namespace

InterfacePanelTexts InterfacePanelsOf(const TPlugin& plugin, PortChoice ports) {
  InterfacePanelTexts texts;
  // No plug-in, no port: the flags of a record left by a failed activation mean nothing.
  if (!plugin.Loaded) return texts;
  texts.plugin = ExtractFileNameWithoutExt(plugin.PluginFileName);
  if (plugin.LPTAvail) AppendPort(texts.ports, PortKind::Parallel, ports.lpt);
  if (plugin.COMAvail) AppendPort(texts.ports, PortKind::Serial, ports.com);
  if (plugin.JOYAvail) AppendPort(texts.ports, PortKind::Joystick, ports.joy);
  if (!texts.ports.empty()) texts.ports.pop_back();  // the trailing comma
  return texts;
}

}  // namespace velnoris
