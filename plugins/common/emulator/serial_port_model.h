#pragma once
// An emulated PC serial port: its eight registers read back what was written, except the line
// status register (always "transmitter empty", 0x60) and the modem status register, which shows
// either fixed lines (ComModemStatus) or the converter attached to the modem lines.
//
//   LCR (base+3) bit 6 break     MCR (base+4) bit 0 DTR, bit 1 RTS
//   MSR (base+6) bit 4 CTS, 5 DSR, 6 RI, 7 DCD
#include <array>
#include <cstdint>
#include <memory>

#include "plugins/common/emulator/serial_adc_model.h"

namespace hwl {

class SerialPortModel {
 public:
  // adc: owned; null for plain lines.
  SerialPortModel(uint8_t modemStatus, std::unique_ptr<SerialAdcModel> adc);
  uint8_t Read(uint8_t offset);
  void Write(uint8_t offset, uint8_t value);

 private:
  std::array<uint8_t, 8> regs_{};
  uint8_t modemStatus_;
  std::unique_ptr<SerialAdcModel> adc_;
};

}  // namespace hwl
