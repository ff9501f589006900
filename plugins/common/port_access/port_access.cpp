// The public access functions and the life of the layer: it starts when the library that carries
// it loads and stops when that library unloads. Kept in one object file with the access
// functions, so that every plug-in that calls them also gets the start and the stop.
#include "plugins/common/port_access/port_access.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "plugins/common/emulator/emulator_backend.h"
#include "plugins/common/port_access/device_backend.h"
#include "plugins/common/port_access/direct_backend.h"
#include "plugins/common/port_access/once_per_process.h"
#include "plugins/common/port_access/port_address.h"
#include "plugins/common/port_access/port_layer.h"

namespace hwl {
namespace {

// Module state of the plug-in: the running backend, owned. Constant-initialised, so it exists
// before the start below runs and is torn down after the stop.
std::unique_ptr<PortBackend> g_backend;

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that holds this code: the plug-in library, or the program it is linked into.
std::string OwnImagePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&PortDriverReady), &info) != 0 && info.dli_fname != nullptr) {
    std::string name = info.dli_fname;
    if (name.find('/') != std::string::npos) {
      char resolved[PATH_MAX];
      if (realpath(name.c_str(), resolved) != nullptr) return resolved;
      return name;
    }
  }
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "./";
  exe[n] = '\0';
  return exe;
}

void Start(const std::string& portsFile) {
  try {
    PortsConfig config = LoadPortsConfig(portsFile);
    // The file is read at each plug-in load: what it says is told once in a run.
    if (!config.refusal.empty() && FirstTimeInProcess(config.refusal))
      std::fprintf(stderr, "%s\n", config.refusal.c_str());
    for (const std::string& w : config.warnings) {
      const std::string line = portsFile + ": " + w;
      if (FirstTimeInProcess(line)) std::fprintf(stderr, "%s\n", line.c_str());
    }
    g_backend = detail::MakeBackend(config);
  } catch (...) {  // nothing escapes a library's load; the layer then stays not ready
    g_backend.reset();
  }
}

struct LayerLifetime {
  LayerLifetime() { Start(detail::DefaultPortsFilePath()); }
  ~LayerLifetime() { g_backend.reset(); }  // closes every device, gives permissions back
};
LayerLifetime g_lifetime;

PortBackend& Backend() {
  if (!g_backend) throw PortFault();
  return *g_backend;
}

}  // namespace

namespace detail {

std::string DefaultPortsFilePath() {
  const char* env = std::getenv("VELNORIS_PORTS_FILE");
  if (env != nullptr && env[0] != '\0') return env;
  return FolderOf(OwnImagePath()) + "/ports.ini";
}

std::unique_ptr<PortBackend> MakeBackend(const PortsConfig& config) {
  switch (config.backend) {
    case BackendKind::Emulator: return std::make_unique<EmulatorBackend>(config.emulator);
    case BackendKind::Direct: return std::make_unique<DirectBackend>(config, SystemIoctlLayer());
    case BackendKind::Devices: break;
  }
  return std::make_unique<DeviceBackend>(config, SystemIoctlLayer());
}

void InstallBackend(std::unique_ptr<PortBackend> backend) {
  g_backend.reset();  // the old backend closes its devices before the new one may open them
  g_backend = std::move(backend);
}

}  // namespace detail

bool PortDriverReady() {
  try {
    return g_backend && g_backend->DriverReady();
  } catch (...) {
    return false;
  }
}

uint8_t PortReadByte(uint16_t address) {
  std::optional<PortRegister> reg = ResolvePortAddress(address);
  if (!reg) throw PortFault();
  return Backend().Read(*reg);
}

void PortWriteByte(uint16_t address, uint8_t value) {
  std::optional<PortRegister> reg = ResolvePortAddress(address);
  if (!reg) throw PortFault();
  Backend().Write(*reg, value);
}

bool PortOpenSerialDevice(uint16_t comBase) {
  try {
    if (!g_backend) return false;
    const int index = ComIndexOfBase(comBase);
    if (index < 0) {  // no device name for this address: releases the held one all the same
      g_backend->CloseSerialDevice();
      return false;
    }
    return g_backend->OpenSerialDevice(index);
  } catch (...) {
    return false;
  }
}

void PortCloseSerialDevice() {
  if (g_backend) g_backend->CloseSerialDevice();
}

bool PortSerialDeviceHeld() { return g_backend && g_backend->SerialDeviceHeld(); }

bool PortBackendShowsDriverMessages() { return g_backend && g_backend->ShowsDriverMessages(); }

bool PortBackendIsDirect() { return PortBackendShowsDriverMessages(); }

void PortLayerRestart(const char* portsFile) {
  g_backend.reset();
  Start(portsFile != nullptr ? std::string(portsFile) : detail::DefaultPortsFilePath());
}

}  // namespace hwl
