/*
 * Marks each row of PortAddresses as available in the host, without probing any hardware.
 */
#include "host/ports.h"

namespace velnoris {

bool PortAvailable(uint16_t /*address*/) { return true; }

void FillPortsAvailable(PluginHost& host) {
  for (std::size_t i = 0; i < PortAddresses.size(); ++i)
    host.PortsAvailable[i] = PortAvailable(PortAddresses[i].address);
}

}  // namespace velnoris
