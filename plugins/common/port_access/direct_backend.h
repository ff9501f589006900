#pragma once
// The direct backend: raw port I/O with ioperm and inb/outb, the literal counterpart of the
// kernel port driver (x86 only, needs CAP_SYS_RAWIO). Elsewhere it is never ready.
#include <string>

#include "plugins/common/port_access/ioctl_layer.h"
#include "plugins/common/port_access/port_backend.h"
#include "plugins/common/port_access/ports_config.h"

namespace hwl {

class DirectBackend final : public PortBackend {
 public:
  // os: borrowed, outlives the backend; used only for the held serial device.
  DirectBackend(const PortsConfig& config, IoctlLayer& os);
  ~DirectBackend() override;  // gives the port permissions back, closes the held device

  bool DriverReady() override { return granted_; }
  uint8_t Read(const PortRegister& reg) override;               // PortFault when not granted
  void Write(const PortRegister& reg, uint8_t value) override;  // PortFault when not granted
  bool OpenSerialDevice(int comIndex) override;
  void CloseSerialDevice() override;
  bool SerialDeviceHeld() const override { return heldFd_ >= 0; }
  bool ShowsDriverMessages() const override { return true; }

 private:
  IoctlLayer& os_;
  std::string comPaths_[4];
  bool granted_ = false;
  int heldFd_ = -1;
};

}  // namespace hwl
