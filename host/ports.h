#pragma once
// kvPorts: the PC port base addresses the user can choose and their availability.
#include <cstdint>

namespace velnoris {

struct Core;

// Every address counts as available: the port layer of each plug-in reports real faults.
bool PortAvailable(uint16_t address);
// core.host.PortsAvailable[i] := PortAvailable(PortAddresses[i]) for the seven rows.
void FillPortsAvailable(Core& core);
void SetLPTPort(Core& core, uint16_t address);
void SetCOMPort(Core& core, uint16_t address);
void SetJOYPort(Core& core, uint16_t address);

}  // namespace velnoris
