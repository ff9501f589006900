#pragma once
// The lines of a PC parallel printer port as Parlin and Parmux use them: the five status inputs
// and the twelve output lines, with the inversions of the standard port.
#include <array>
#include <cstdint>

#include "plugins/common/abi/hwl_abi.h"

namespace hwl {

// Registers, as offsets from the LPT base address.
constexpr uint16_t kLptDataOffset = 0;     // D0-D7 as bits 0-7
constexpr uint16_t kLptStatusOffset = 1;   // inputs in bits 7-3
constexpr uint16_t kLptControlOffset = 2;  // Strobe, AutoFeed, Init, SelectIn in bits 0-3

// Input states in digital-input order: Busy, Ack, PaperEnd, Select, Error. 1 = pin at low level.
constexpr int kParallelInputCount = 5;
using ParallelInputs = std::array<hwl_flag, kParallelInputCount>;

// Output states in line-test order: D0-D7, Strobe, AutoFeed, Init, SelectIn. true = pin high.
constexpr int kParallelOutputCount = 12;
enum ParallelOutput { kStrobe = 8, kAutoFeed = 9, kInit = 10, kSelectIn = 11 };
using ParallelOutputs = std::array<bool, kParallelOutputCount>;

ParallelInputs DecodeParallelStatus(uint8_t status);
uint8_t EncodeDataRegister(const ParallelOutputs& lines);
uint8_t EncodeControlRegister(const ParallelOutputs& lines);

// Sets `inputs` to 0, reads the status register and decodes it. False when a port fault
// interrupted the read; `inputs` then stay 0.
bool ReadParallelStatus(uint16_t base, ParallelInputs& inputs);

// One scan as ReadValues delivers it: ReadParallelStatus, then the five states copied into
// digital entries 0-4 of the host's table (never above lastDigital; digital may be null).
bool ScanParallelInputs(uint16_t base, ParallelInputs& inputs, hwl_flag* digital,
                        uintptr_t lastDigital);

// Writes the data register, then the control register. False when a port fault interrupted it.
bool WriteParallelOutputs(uint16_t base, const ParallelOutputs& lines);

// Line-test step s of 14: step 1 + n raises output n alone; steps 0 and 13 are all low.
constexpr int kParallelLineTestSteps = kParallelOutputCount + 2;
ParallelOutputs ParallelLineTestStep(int s);

}  // namespace hwl
