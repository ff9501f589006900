/*
 * Stores register writes and, when a converter is attached, passes it the modem output lines and
 * takes the modem status from it. Offsets index regs_ directly, so they must be 0 to 7.
 */
#include "plugins/common/emulator/serial_port_model.h"

#include <utility>

#include "plugins/common/port_access/port_backend.h"

namespace hwl {

SerialPortModel::SerialPortModel(uint8_t modemStatus, std::unique_ptr<SerialAdcModel> adc)
    : modemStatus_(modemStatus), adc_(std::move(adc)) {}

uint8_t SerialPortModel::Read(uint8_t offset) {
  if (offset == kModemStatus) return adc_ ? adc_->ReadStatusLines() : modemStatus_;
  if (offset == kLineStatus) return 0x60;
  return regs_[offset];
}

void SerialPortModel::Write(uint8_t offset, uint8_t value) {
  if (offset == kModemStatus || offset == kLineStatus) return;  // status registers
  regs_[offset] = value;
  if (adc_ && (offset == kModemControl || offset == kLineControl)) {
    const uint8_t mcr = regs_[kModemControl];
    // The lines are spread over two registers, so a write to either one passes on the stored state
    // of both.
    adc_->SetLines((mcr & 0x01) != 0, (mcr & 0x02) != 0, (regs_[kLineControl] & 0x40) != 0);
  }
}

}  // namespace hwl
