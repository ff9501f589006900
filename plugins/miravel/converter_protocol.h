#pragma once
// The serial protocol of the Miravel converter (11 measuring inputs and 3 test references,
// 10 bits), bit-banged through the modem lines of a PC serial port:
//   DTR  -> I/O clock           clock level = NOT DTR state
//   RTS  -> address input       address bit = NOT RTS state
//   CTS  <- data output         data bit = NOT CTS state
//   DSR  <- end of conversion   finished = NOT DSR state
//   break on the transmit-data line: pulsed by the reset only.
#include <array>
#include <cstdint>

#include "plugins/common/lines/modem_registers.h"

namespace hwl {

constexpr int kConverterChannels = 14;  // addresses 0-10: inputs 1-11; 11-13: test references
using ConverterValues = std::array<double, kConverterChannels>;

// The port and its line states: the plug-in's module state.
struct ConverterLines {
  uint16_t base = 0;     // COM base address
  ModemOutputs outputs;  // as last written; all off at load
  ModemInputs inputs;    // as last read
  // Called once per failed register write, to tell the user where the platform wants it told.
  void (*onWriteFault)() = nullptr;
};

// Writes the line control, then the modem control register from lines.outputs. False when a
// port fault interrupted it.
bool WriteModemControl(ConverterLines& lines);

// One scan: 14 transfers, each clocking the next address in while clocking out the result of
// the conversion the previous one started. Fills `values` (code / 10000) and returns true when
// the scan completed; false, `values` untouched, when a port fault interrupted it.
bool ScanConverter(ConverterLines& lines, ConverterValues& values);

// Idle lines: clock low (DTR 1), address low (RTS 1), break off. The outcome of the write.
bool InitConverterLines(ConverterLines& lines);

// Idles the lines, pulses break for a second, idles them again. False at the first failed write.
bool ResetConverter(ConverterLines& lines);

// Asserts DTR, RTS and break alone for 100 ms each, then restores the lines. False when any
// write failed.
bool RunConverterLineTest(ConverterLines& lines);

}  // namespace hwl
