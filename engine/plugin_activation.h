#pragma once
// Activation of a plug-in and what the channel table takes from it: the host loads, binds,
// gives the ports and initialises; the engine takes the labels, capacities and defaults.
#include <cstdint>
#include <string>

#include "host/host_environment.h"  // PortChoice

namespace velnoris {

struct Core;
class StatusPanels;
struct TAppSettings;
struct TPlugin;

// `text` is a path, a file name or an interface-list entry "NAME.HWL - description".
void ActivatePlugin(Core& core, const std::string& text);
// The input labels of the active plug-in become the captions, then ReinitSeries; a fault goes
// to ReportPluginFault with the test's first line.
void LoadInputLabels(Core& core);
// Status panels 1 and 2.
void UpdateInterfacePanels(StatusPanels& panels, const TPlugin& plugin, PortChoice ports);

// The port settings the options dialog changes.
void SetLPTPort(TAppSettings& settings, uint16_t address);
void SetCOMPort(TAppSettings& settings, uint16_t address);
void SetJOYPort(TAppSettings& settings, uint16_t address);

}  // namespace velnoris
