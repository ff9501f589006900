#pragma once
// Activation of a plug-in and what the channel table takes from it: the host loads, binds,
// gives the ports and initialises; the engine takes the labels, capacities and defaults.
#include <cstdint>
#include <string>

namespace velnoris {

struct Core;

// `text` is a path, a file name or an interface-list entry "NAME.HWL - description".
void ActivatePlugin(Core& core, const std::string& text);
// The input labels of the active plug-in become the captions, then ReinitSeries; a fault goes
// to ReportPluginFault with the test's first line.
void LoadInputLabels(Core& core);
// Status panels 1 and 2.
void UpdateInterfacePanels(Core& core);

// The port settings the options dialog changes.
void SetLPTPort(Core& core, uint16_t address);
void SetCOMPort(Core& core, uint16_t address);
void SetJOYPort(Core& core, uint16_t address);

}  // namespace velnoris
