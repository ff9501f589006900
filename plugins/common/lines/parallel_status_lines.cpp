#include "plugins/common/lines/parallel_status_lines.h"

#include <algorithm>

#include "plugins/common/port_access/port_access.h"

namespace hwl {

// Status register: bit 7 = NOT Busy pin, bit 6 = Ack, bit 5 = PaperEnd, bit 4 = Select,
// bit 3 = Error (pins as they are), bits 2-0 unused. Each input is 1 while its pin is low, so
// Busy is the bit as read and the four others are the bit inverted.
ParallelInputs DecodeParallelStatus(uint8_t status) {
  const auto bit = [status](int n) { return static_cast<hwl_flag>((status >> n) & 1u); };
  return {bit(7), static_cast<hwl_flag>(1u - bit(6)), static_cast<hwl_flag>(1u - bit(5)),
          static_cast<hwl_flag>(1u - bit(4)), static_cast<hwl_flag>(1u - bit(3))};
}

// Data register: bit n = level of Dn.
uint8_t EncodeDataRegister(const ParallelOutputs& lines) {
  unsigned value = 0;
  for (int n = 0; n < 8; ++n) {
    if (lines[n]) value |= 1u << n;
  }
  return static_cast<uint8_t>(value);
}

// Control register: bit 0 = NOT Strobe, bit 1 = NOT AutoFeed, bit 2 = Init, bit 3 = NOT
// SelectIn (the port inverts Strobe, AutoFeed and SelectIn on their pins); bits 4-7 = 0.
uint8_t EncodeControlRegister(const ParallelOutputs& lines) {
  unsigned value = 0;
  if (!lines[kStrobe]) value |= 0x01u;
  if (!lines[kAutoFeed]) value |= 0x02u;
  if (lines[kInit]) value |= 0x04u;
  if (!lines[kSelectIn]) value |= 0x08u;
  return static_cast<uint8_t>(value);
}

bool ReadParallelStatus(uint16_t base, ParallelInputs& inputs) {
  inputs.fill(0);
  try {
    inputs = DecodeParallelStatus(PortReadByte(static_cast<uint16_t>(base + kLptStatusOffset)));
    return true;
  } catch (const PortFault&) {
    return false;
  }
}

bool ScanParallelInputs(uint16_t base, ParallelInputs& inputs, hwl_flag* digital,
                        uintptr_t lastDigital) {
  const bool read = ReadParallelStatus(base, inputs);
  if (digital != nullptr) {
    const uintptr_t count = std::min<uintptr_t>(inputs.size() - 1, lastDigital) + 1;
    std::copy_n(inputs.begin(), count, digital);
  }
  return read;
}

bool WriteParallelOutputs(uint16_t base, const ParallelOutputs& lines) {
  try {
    PortWriteByte(static_cast<uint16_t>(base + kLptDataOffset), EncodeDataRegister(lines));
    PortWriteByte(static_cast<uint16_t>(base + kLptControlOffset), EncodeControlRegister(lines));
    return true;
  } catch (const PortFault&) {
    return false;
  }
}

ParallelOutputs ParallelLineTestStep(int s) {
  ParallelOutputs lines{};
  if (s >= 1 && s <= kParallelOutputCount) lines[s - 1] = true;
  return lines;
}

}  // namespace hwl
