#include "plugins/common/port_access/direct_backend.h"

#include "plugins/common/port_access/port_address.h"
#include "plugins/common/port_access/port_fault.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define HWL_HAVE_PORT_IO 1
#else
#define HWL_HAVE_PORT_IO 0
#endif

namespace hwl {
namespace {

#if HWL_HAVE_PORT_IO
// The six register blocks the plug-ins may touch: 3 parallel registers, 8 serial ones.
bool SetPermissions(int on) {
  bool ok = true;
  for (uint16_t base : kLptBases) ok = ioperm(base, 3, on) == 0 && ok;
  for (uint16_t base : kComBases) ok = ioperm(base, 8, on) == 0 && ok;
  return ok;
}
#endif

}  // namespace

DirectBackend::DirectBackend(const PortsConfig& config, IoctlLayer& os) : os_(os) {
  for (int i = 0; i < 4; ++i) comPaths_[i] = config.com[static_cast<std::size_t>(i)];
#if HWL_HAVE_PORT_IO
  granted_ = SetPermissions(1);
  if (!granted_) SetPermissions(0);  // all or nothing
#endif
}

DirectBackend::~DirectBackend() {
  CloseSerialDevice();
#if HWL_HAVE_PORT_IO
  if (granted_) SetPermissions(0);
#endif
}

// Without the permission an inb/outb would kill the process: a fault instead.
uint8_t DirectBackend::Read(const PortRegister& reg) {
  if (!granted_) throw PortFault();
#if HWL_HAVE_PORT_IO
  return inb(reg.address);
#else
  (void)reg;
  throw PortFault();
#endif
}

void DirectBackend::Write(const PortRegister& reg, uint8_t value) {
  if (!granted_) throw PortFault();
#if HWL_HAVE_PORT_IO
  outb(value, reg.address);
#else
  (void)reg;
  (void)value;
  throw PortFault();
#endif
}

// The held device keeps other programs off the port; the registers are reached directly.
bool DirectBackend::OpenSerialDevice(int comIndex) {
  CloseSerialDevice();
  if (comIndex < 0 || comIndex > 3) return false;
  int fd = OpenSerialExclusive(os_, comPaths_[comIndex]);
  if (fd < 0) return false;
  heldFd_ = fd;
  return true;
}

void DirectBackend::CloseSerialDevice() {
  if (heldFd_ < 0) return;
  os_.Close(heldFd_);
  heldFd_ = -1;
}

}  // namespace hwl
