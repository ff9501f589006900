#include "adc_transfer.h"

namespace hwl::test {

void WriteLines(const RegisterPort& port, bool dtr, bool rts, bool breakOn) {
  port.write(3, breakOn ? 0x40 : 0x00);
  port.write(4, static_cast<uint8_t>((dtr ? 1 : 0) | (rts ? 2 : 0)));
}

TransferResult Transfer(const RegisterPort& port, int address, int pollLimit) {
  TransferResult r;
  for (int c = 1; c <= 10; ++c) {
    const bool bit = c <= 4 && ((address >> (4 - c)) & 1) != 0;
    WriteLines(port, true, !bit, false);   // address bit on the line, clock low
    WriteLines(port, false, !bit, false);  // clock high
    if ((port.read(6) & 0x10) == 0) r.code += 1 << (10 - c);  // data bit = NOT CTS
    WriteLines(port, true, !bit, false);   // clock low
  }
  for (int i = 0; i < pollLimit; ++i) {
    if ((port.read(6) & 0x20) == 0) {  // end of conversion = NOT DSR
      r.ended = true;
      break;
    }
    ++r.busyReads;
  }
  return r;
}

}  // namespace hwl::test
