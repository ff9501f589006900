#pragma once
// The one small interface behind which the devices, direct and emulator backends sit. The layer
// resolves each I/O address to a port and register offset before it reaches a backend.
#include <cstdint>

namespace hwl {

enum class PortKind : uint8_t { Parallel, Serial };

// A resolved register: LPT1 = index 0 (0x378), LPT2 = 1 (0x278); COM1..COM4 = 0..3 (0x3F8,
// 0x2F8, 0x3E8, 0x2E8). offset: 0..2 on a parallel port, 0..7 on a serial port.
struct PortRegister {
  PortKind kind;
  uint8_t index;
  uint8_t offset;
  uint16_t address;  // the I/O address as the plug-in gave it
};

// PC serial port register offsets used by the plug-ins.
inline constexpr uint8_t kLineControl = 3;   // LCR: bit 6 = break (transmit-data line held low)
inline constexpr uint8_t kModemControl = 4;  // MCR: bit 0 = DTR, bit 1 = RTS
inline constexpr uint8_t kLineStatus = 5;
inline constexpr uint8_t kModemStatus = 6;   // MSR: bit 4 = CTS, 5 = DSR, 6 = RI, 7 = DCD
// PC parallel port register offsets.
inline constexpr uint8_t kLptData = 0;
inline constexpr uint8_t kLptStatus = 1;
inline constexpr uint8_t kLptControl = 2;

class PortBackend {
 public:
  virtual ~PortBackend() = default;
  virtual bool DriverReady() = 0;
  virtual uint8_t Read(const PortRegister& reg) = 0;               // throws PortFault
  virtual void Write(const PortRegister& reg, uint8_t value) = 0;  // throws PortFault
  // comIndex 0..3. Releases a device held before; false when the device cannot be had.
  virtual bool OpenSerialDevice(int comIndex) = 0;
  virtual void CloseSerialDevice() = 0;
  virtual bool SerialDeviceHeld() const = 0;
  virtual bool ShowsDriverMessages() const { return false; }
};

}  // namespace hwl
