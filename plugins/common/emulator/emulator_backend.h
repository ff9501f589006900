#pragma once
// The emulator backend: every PC port and the device wired to it live in the plug-in process,
// so that plug-ins, host and the whole capture chain run without hardware. Parallel ports show
// LptStatus; serial ports show ComModemStatus, or carry the serial converter (ComDevice=adc).
#include <array>
#include <memory>

#include "plugins/common/emulator/access_log.h"
#include "plugins/common/emulator/parallel_port_model.h"
#include "plugins/common/emulator/serial_port_model.h"
#include "plugins/common/port_access/port_backend.h"
#include "plugins/common/port_access/ports_config.h"

namespace hwl {

class EmulatorBackend final : public PortBackend {
 public:
  // clock: seconds for the sine inputs; empty = the monotonic clock since the backend started.
  explicit EmulatorBackend(const EmulatorConfig& config, SerialAdcModel::Clock clock = {});

  bool DriverReady() override { return true; }
  uint8_t Read(const PortRegister& reg) override;
  void Write(const PortRegister& reg, uint8_t value) override;
  bool OpenSerialDevice(int comIndex) override;
  void CloseSerialDevice() override { heldCom_ = -1; }
  bool SerialDeviceHeld() const override { return heldCom_ >= 0; }

 private:
  void CountAccess();  // throws PortFault from access FaultAfterAccesses on

  std::array<ParallelPortModel, 2> lpt_;
  std::array<std::unique_ptr<SerialPortModel>, 4> com_;  // owned
  long faultAfter_;
  long accesses_ = 0;
  bool comAvailable_;
  int heldCom_ = -1;
  AccessLog log_;
};

}  // namespace hwl
