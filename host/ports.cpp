#include "host/ports.h"

#include "engine/core.h"

namespace velnoris {

bool PortAvailable(uint16_t /*address*/) { return true; }

void FillPortsAvailable(Core& core) {
  for (std::size_t i = 0; i < PortAddresses.size(); ++i)
    core.host.PortsAvailable[i] = PortAvailable(PortAddresses[i].address);
}

void SetLPTPort(Core& core, uint16_t address) { core.settings.PortLPTToUse = address; }
void SetCOMPort(Core& core, uint16_t address) { core.settings.PortCOMToUse = address; }
void SetJOYPort(Core& core, uint16_t address) { core.settings.PortJOYToUse = address; }

}  // namespace velnoris
