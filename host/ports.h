#pragma once
// kvPorts: the PC port base addresses the user can choose and their availability.
#include <cstdint>

#include "host/plugin_types.h"

namespace velnoris {

// Every address counts as available: the port layer of each plug-in reports real faults.
bool PortAvailable(uint16_t address);
// host.PortsAvailable[i] := PortAvailable(PortAddresses[i]) for the seven rows.
void FillPortsAvailable(PluginHost& host);

}  // namespace velnoris
