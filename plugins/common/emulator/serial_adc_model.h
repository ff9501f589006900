#pragma once
// The 11-input, 10-bit serial converter as wired to a PC serial port's modem lines:
//
//   PC line      converter signal   relation
//   DTR (out)    I/O clock          clock level     = NOT DTR
//   RTS (out)    address input      address bit     = NOT RTS
//   break (out)  chip select        break on deselects the converter and restarts its transfer
//   CTS (in)     data output        data bit        = NOT CTS
//   DSR (in)     end of conversion  conversion done = NOT DSR
//
// One transfer is ten clocks. On each rising clock edge the converter takes the address bit
// (clocks 1 to 4, most significant bit first) and puts the next bit of the previous conversion's
// result on its data output (most significant bit first), so the bit is readable as soon as the
// clock is high. The falling edge after the tenth clock starts the conversion of the address just
// received: its result is what the next transfer clocks out, and the end of conversion shows
// after `busyReads` status reads (-1: never). Addresses 11, 12 and 13 convert the internal
// references 512, 0 and 1023; 14 and 15 give 0.
#include <array>
#include <cstdint>
#include <functional>

#include "plugins/common/port_access/ports_config.h"

namespace hwl {

class SerialAdcModel {
 public:
  using Clock = std::function<double()>;  // seconds, for the sine inputs

  SerialAdcModel(const std::array<AdcInputSource, kAdcInputCount>& inputs, int busyReads,
                 Clock clock);

  // The PC's output lines after a write of the line or modem control register.
  void SetLines(bool dtr, bool rts, bool breakOn);
  // Modem status bits 4 (CTS) and 5 (DSR) as the PC reads them; one status read.
  uint8_t ReadStatusLines();
  // The code a conversion of `address` gives now.
  int CodeOf(int address) const;

 private:
  std::array<AdcInputSource, kAdcInputCount> inputs_;
  int busyReads_;
  Clock clock_;
  bool clockHigh_ = true;  // the lines of an untouched port: DTR off, so the clock is high
  int clocks_ = 0;         // rising edges in the current transfer, 0 .. 10
  int address_ = 0;        // address bits received so far
  int output_ = 0;         // result being clocked out: that of the previous conversion
  bool dataBit_ = false;
  int busyLeft_ = 0;       // status reads still to report busy; -1 = never done
};

}  // namespace hwl
