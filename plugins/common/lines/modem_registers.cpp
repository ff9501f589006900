/*
 * Translates between modem line states and serial port register bits, and carries them through the
 * port access functions, whose faults pass to the caller.
 */
#include "plugins/common/lines/modem_registers.h"

#include "plugins/common/port_access/port_access.h"

namespace hwl {

uint8_t EncodeLineControl(const ModemOutputs& lines) { return lines.brk ? 0x40 : 0x00; }

uint8_t EncodeModemControl(const ModemOutputs& lines) {
  return static_cast<uint8_t>((lines.dtr ? 0x01u : 0u) | (lines.rts ? 0x02u : 0u));
}

ModemInputs DecodeModemStatus(uint8_t status) {
  const auto bit = [status](int n) { return static_cast<hwl_flag>((status >> n) & 1u); };
  // The order follows the fields cts, dsr, ri, dcd: status 0x30 gives 1, 1, 0, 0.
  return {bit(4), bit(5), bit(6), bit(7)};
}

void WriteModemRegisters(uint16_t base, const ModemOutputs& lines) {
  // The whole register is replaced, so its bits other than break become 0. A fault here leaves the
  // modem control register unwritten.
  PortWriteByte(static_cast<uint16_t>(base + kLcrOffset), EncodeLineControl(lines));
  PortWriteByte(static_cast<uint16_t>(base + kMcrOffset), EncodeModemControl(lines));
}

ModemInputs ReadModemRegisters(uint16_t base) {
  return DecodeModemStatus(PortReadByte(static_cast<uint16_t>(base + kMsrOffset)));
}

ModemOutputs ModemLineTestStep(int s) { return {s == 1, s == 2, s == 3}; }

bool IsStandardComBase(uint16_t base) {
  return base == 0x3F8 || base == 0x2F8 || base == 0x3E8 || base == 0x2E8;
}

}  // namespace hwl
