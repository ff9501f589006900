#pragma once
// The devices backend: the PC registers the plug-ins use, mapped onto the operating system's
// drivers. Serial ports through the tty modem-line ioctls, parallel ports through ppdev. Devices
// open on first access (never at load: a plug-in scan must not toggle lines on every port) and
// stay open until the backend stops, a fault closes them, or the held device is released.
#include <array>
#include <set>
#include <string>

#include "plugins/common/port_access/ioctl_layer.h"
#include "plugins/common/port_access/port_backend.h"
#include "plugins/common/port_access/ports_config.h"

namespace hwl {

class DeviceBackend final : public PortBackend {
 public:
  // os: borrowed, outlives the backend.
  DeviceBackend(const PortsConfig& config, IoctlLayer& os);
  ~DeviceBackend() override;  // closes every device

  bool DriverReady() override;
  uint8_t Read(const PortRegister& reg) override;
  void Write(const PortRegister& reg, uint8_t value) override;
  bool OpenSerialDevice(int comIndex) override;
  void CloseSerialDevice() override;
  bool SerialDeviceHeld() const override { return heldCom_ >= 0; }

 private:
  struct SerialPort {
    std::string path;
    int fd = -1;
    std::array<uint8_t, 8> regs{};  // last value written to each register
    bool mcrWritten = false, lcrWritten = false;
    uint8_t appliedMcr = 0, appliedLcr = 0;  // what the open device holds, once applied
    bool mcrApplied = false, lcrApplied = false;
  };
  struct ParallelPort {
    std::string path;
    int fd = -1;
    uint8_t data = 0, status = 0, control = 0;  // last written (status: never sent)
    bool dataWritten = false, controlWritten = false;
  };

  uint8_t ReadSerial(SerialPort& port, uint8_t offset);
  void WriteSerial(SerialPort& port, uint8_t offset, uint8_t value);
  void EnsureSerialOpen(SerialPort& port);
  void ApplySerialLines(SerialPort& port);
  void CloseSerial(SerialPort& port);
  uint8_t ReadParallel(ParallelPort& port, uint8_t offset);
  void WriteParallel(ParallelPort& port, uint8_t offset, uint8_t value);
  void EnsureParallelOpen(ParallelPort& port);
  void CloseParallel(ParallelPort& port);
  // The user is told why a device did not open, once per text while the backend lives.
  void TellOpenFailure(const std::string& path, int err, PortKind kind);
  [[noreturn]] void FailSerial(SerialPort& port, int err);
  [[noreturn]] void FailParallel(ParallelPort& port, int err);

  IoctlLayer& os_;
  std::array<SerialPort, 4> com_;
  std::array<ParallelPort, 2> lpt_;
  int heldCom_ = -1;  // COM index whose device the plug-in holds, or -1
  std::set<std::string> toldFailures_;
};

// Register translations, exposed for the tests of the backend.
// MSR from the TIOCMGET line bits: CTS -> bit 4, DSR -> bit 5, RI -> bit 6, DCD -> bit 7.
uint8_t ModemStatusFromLines(int lines);
// The DTR/RTS line bits (TIOCM_DTR, TIOCM_RTS) that MCR bits 0 and 1 ask for.
int LinesFromModemControl(uint8_t mcr);

}  // namespace hwl
