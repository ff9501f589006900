#pragma once
// Drives the serial converter through a serial port's registers exactly as the serial ADC
// plug-in does: per clock, the address bit, clock high, one data read, clock low (each line
// change written as the line control register, then the modem control register); then the
// end-of-conversion poll.
#include <cstdint>
#include <functional>

namespace hwl::test {

struct RegisterPort {
  std::function<uint8_t(uint8_t offset)> read;
  std::function<void(uint8_t offset, uint8_t value)> write;
};

struct TransferResult {
  int code = 0;       // the ten data bits, most significant first
  int busyReads = 0;  // status reads that showed the conversion running
  bool ended = false; // end of conversion seen within the poll limit
};

TransferResult Transfer(const RegisterPort& port, int address, int pollLimit = 50);

// Writes LCR then MCR for the given line states.
void WriteLines(const RegisterPort& port, bool dtr, bool rts, bool breakOn);

}  // namespace hwl::test
