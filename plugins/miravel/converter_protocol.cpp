#include "plugins/miravel/converter_protocol.h"

#include <time.h>

#include "plugins/common/abi/plugin_support.h"
#include "plugins/common/lines/output_line_sweep.h"
#include "plugins/common/port_access/port_access.h"

namespace hwl {
namespace {

constexpr int kClocksPerTransfer = 10;
constexpr int kAddressBits = 4;
constexpr uint32_t kEndOfConversionTimeoutMs = 20;
constexpr uint32_t kResetPulseMs = 50;
constexpr uint32_t kResetDurationMs = 1000;
constexpr double kCodeDivisor = 10000.0;  // the unit of the converter values (0 to 0.1023)

// Inside a scan a failed write interrupts the scan: its result could no longer be trusted.
void WriteOrThrow(ConverterLines& lines) {
  if (!WriteModemControl(lines)) throw PortFault();
}

void ReadModemStatus(ConverterLines& lines) { lines.inputs = ReadModemRegisters(lines.base); }

void SetClock(ConverterLines& lines, bool high) {
  lines.outputs.dtr = !high;
  WriteOrThrow(lines);
}

void SetAddressBit(ConverterLines& lines, bool bit) {
  lines.outputs.rts = !bit;
  WriteOrThrow(lines);
}

bool ReadDataBit(ConverterLines& lines) {
  ReadModemStatus(lines);
  return lines.inputs.cts == 0;
}

bool ReadEndOfConversion(ConverterLines& lines) {
  ReadModemStatus(lines);
  return lines.inputs.dsr == 0;
}

// Polls until the conversion ends or more than 20 ms have elapsed (a timeout is no error). The
// converter normally answers within microseconds, so the first millisecond is polled flat out;
// past it the poll pauses between reads instead of spinning for the whole timeout.
void WaitEndOfConversion(ConverterLines& lines) {
  const uint32_t start = TickMs();
  while (!ReadEndOfConversion(lines)) {
    const uint32_t elapsed = TickMs() - start;
    if (elapsed > kEndOfConversionTimeoutMs) return;
    if (elapsed >= 1) {
      timespec pause{0, 250000};  // 0.25 ms
      nanosleep(&pause, nullptr);
    }
  }
}

// Clocks address `address` in (most significant bit first, then six 0 bits) while clocking out
// the 10-bit result of the previous conversion, most significant bit first.
unsigned Transfer(ConverterLines& lines, unsigned address) {
  unsigned code = 0;
  for (int c = 1; c <= kClocksPerTransfer; ++c) {
    const bool bit = c <= kAddressBits && ((address >> (kAddressBits - c)) & 1u) != 0;
    SetAddressBit(lines, bit);
    SetClock(lines, true);
    if (ReadDataBit(lines)) code += 1u << (kClocksPerTransfer - c);
    SetClock(lines, false);
  }
  WaitEndOfConversion(lines);
  return code;
}

}  // namespace

bool WriteModemControl(ConverterLines& lines) {
  try {
    WriteModemRegisters(lines.base, lines.outputs);
    return true;
  } catch (const PortFault&) {
    if (lines.onWriteFault != nullptr) lines.onWriteFault();
    return false;
  }
}

// Transfer t returns the conversion of address t - 1; the first one returns the conversion that
// the last transfer of the previous scan started (address 13).
bool ScanConverter(ConverterLines& lines, ConverterValues& values) {
  ConverterValues scanned{};
  try {
    for (unsigned t = 0; t < kConverterChannels; ++t) {
      const unsigned code = Transfer(lines, t);
      scanned[t == 0 ? kConverterChannels - 1 : t - 1] = code / kCodeDivisor;
    }
  } catch (const PortFault&) {
    return false;
  }
  values = scanned;
  return true;
}

bool InitConverterLines(ConverterLines& lines) {
  lines.outputs = {.dtr = true, .rts = true, .brk = false};
  return WriteModemControl(lines);
}

bool ResetConverter(ConverterLines& lines) {
  InitConverterLines(lines);
  const uint32_t start = TickMs();
  do {
    lines.outputs.brk = !lines.outputs.brk;
    if (!WriteModemControl(lines)) return false;
    WaitMoreThan(TickMs(), kResetPulseMs);
  } while (static_cast<uint32_t>(TickMs() - start) <= kResetDurationMs);
  lines.outputs.brk = false;
  if (!WriteModemControl(lines)) return false;
  lines.outputs.rts = true;  // address low
  if (!WriteModemControl(lines)) return false;
  lines.outputs.dtr = true;  // clock low
  return WriteModemControl(lines);
}

bool RunConverterLineTest(ConverterLines& lines) {
  return RunLineTest(lines.outputs, kModemLineTestSteps, ModemLineTestStep,
                     [&lines](const ModemOutputs&) { return WriteModemControl(lines); });
}

}  // namespace hwl
