/*
 * Turns line changes into converter transfers: SetLines compares each new clock level with the
 * last one, and ReadStatusLines reports the resulting data bit and busy state.
 */
#include "plugins/common/emulator/serial_adc_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace hwl {

SerialAdcModel::SerialAdcModel(const std::array<AdcInputSource, kAdcInputCount>& inputs,
                               int busyReads, Clock clock)
    : inputs_(inputs), busyReads_(busyReads), clock_(std::move(clock)) {}

int SerialAdcModel::CodeOf(int address) const {
  switch (address) {
    case 11: return 512;
    case 12: return 0;
    case 13: return 1023;
    default: break;
  }
  if (address < 0 || address >= kAdcInputCount) return 0;
  const AdcInputSource& in = inputs_[static_cast<std::size_t>(address)];
  if (!in.sine) return in.code;
  const double t = clock_ ? clock_() : 0.0;
  const double v = in.center + in.amplitude * std::sin(2.0 * std::numbers::pi * t / in.periodSeconds);
  return static_cast<int>(std::clamp(std::lround(v), 0L, 1023L));
}

void SerialAdcModel::SetLines(bool dtr, bool rts, bool breakOn) {
  const bool clockHigh = !dtr;
  // output_ is kept, so the restarted transfer clocks out the last result from its top bit.
  if (breakOn) {  // deselected: the transfer starts over when the chip is selected again
    clocks_ = 0;
    address_ = 0;
    clockHigh_ = clockHigh;
    return;
  }
  if (clockHigh && !clockHigh_ && clocks_ < 10) {  // rising edge
    ++clocks_;
    if (clocks_ <= 4) address_ = (address_ << 1) | (rts ? 0 : 1);
    // Clock 1 picks bit 9 and clock 10 bit 0, so 512 comes out as a 1 followed by nine 0s.
    dataBit_ = ((output_ >> (10 - clocks_)) & 1) != 0;
  } else if (!clockHigh && clockHigh_ && clocks_ == 10) {  // falling edge after the tenth clock
    output_ = CodeOf(address_);
    busyLeft_ = busyReads_;
    clocks_ = 0;
    address_ = 0;
  }
  clockHigh_ = clockHigh;
}

uint8_t SerialAdcModel::ReadStatusLines() {
  const bool busy = busyLeft_ != 0;
  // With 2 busy reads, two reads return 0x20 set and the third clears it; -1 is never counted down
  // and stays busy.
  if (busyLeft_ > 0) --busyLeft_;
  return static_cast<uint8_t>((dataBit_ ? 0x00 : 0x10) | (busy ? 0x20 : 0x00));
}

}  // namespace hwl
