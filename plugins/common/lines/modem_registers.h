#pragma once
// The modem lines of a PC serial port, reached through its registers, as Serlin and Miravel use
// them. The accesses throw PortFault; callers decide what a fault means for them.
#include <cstdint>

#include "plugins/common/abi/hwl_abi.h"

namespace hwl {

// Registers, as offsets from the COM base address.
constexpr uint16_t kLcrOffset = 3;  // bit 6 = break on the transmit-data line
constexpr uint16_t kMcrOffset = 4;  // bit 0 = DTR, bit 1 = RTS
constexpr uint16_t kMsrOffset = 6;  // bit 4 = CTS, bit 5 = DSR, bit 6 = RI, bit 7 = DCD

// Output-line states; true = asserted (the register bit set).
struct ModemOutputs {
  bool dtr = false;
  bool rts = false;
  bool brk = false;
  bool operator==(const ModemOutputs&) const = default;
};

// Input-line states; 1 = the register bit set.
struct ModemInputs {
  hwl_flag cts = 0;
  hwl_flag dsr = 0;
  hwl_flag ri = 0;
  hwl_flag dcd = 0;
};

uint8_t EncodeLineControl(const ModemOutputs& lines);   // 0x40 or 0x00
uint8_t EncodeModemControl(const ModemOutputs& lines);  // 0x00-0x03
ModemInputs DecodeModemStatus(uint8_t status);

// Writes the line control register, then the modem control register. Throws PortFault.
void WriteModemRegisters(uint16_t base, const ModemOutputs& lines);
// Reads the modem status register. Throws PortFault.
ModemInputs ReadModemRegisters(uint16_t base);

// Line-test step s of 5: DTR in step 1, RTS in step 2, break in step 3, all off in 0 and 4.
constexpr int kModemLineTestSteps = 5;
ModemOutputs ModemLineTestStep(int s);

// The serial device named after a COM base address: 0x3F8, 0x2F8, 0x3E8, 0x2E8 are COM1 to
// COM4; any other address names none.
bool IsStandardComBase(uint16_t base);

}  // namespace hwl
