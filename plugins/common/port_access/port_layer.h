#pragma once
// Inside the port-access layer: how it is started, and the hooks that tests and benchmarks use
// to run the public access functions over a backend of their own.
#include <memory>
#include <string>

#include "plugins/common/port_access/port_backend.h"
#include "plugins/common/port_access/ports_config.h"

namespace hwl::detail {

// The ports.ini the layer reads at load: $VELNORIS_PORTS_FILE when set and not empty, else
// "ports.ini" in the folder of the library (or program) that carries the layer.
std::string DefaultPortsFilePath();

// The backend that `config` chooses, started. Never null.
std::unique_ptr<PortBackend> MakeBackend(const PortsConfig& config);

// Stops the running backend and puts `backend` (owned from now on; may be null) in its place.
void InstallBackend(std::unique_ptr<PortBackend> backend);

}  // namespace hwl::detail
