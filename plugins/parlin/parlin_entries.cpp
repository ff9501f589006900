// Parlin.hwl: the five status lines of a PC parallel port as five digital inputs, and a line test
// of its twelve output lines. The fourteen exported entries; no exception leaves any of them.
#include <array>

#include "plugins/common/abi/fixed_answers.h"
#include "plugins/common/abi/hwl_abi.h"
#include "plugins/common/abi/plugin_support.h"
#include "plugins/common/lines/output_line_sweep.h"
#include "plugins/common/lines/parallel_status_lines.h"

namespace {

constexpr const char* kShortDesc = "5 Entr\xE9" "es Num. sur port LPT";
constexpr const char* kLongDesc = "5 entr\xE9" "es num\xE9riques directes sur port imprimante";
constexpr std::array<const char*, hwl::kParallelInputCount> kLabels{"Busy", "Ack", "PaperEnd",
                                                                     "Select", "Error"};
constexpr unsigned kFirstDigitalLabel = 64;

// Module state, one instance per process.
uint16_t gLptBase = 0;
hwl::ParallelInputs gInputs{};    // as last read
hwl::ParallelOutputs gOutputs{};  // D0-D7, Strobe, AutoFeed, Init, SelectIn; all low at load

bool WriteOutputs(const hwl::ParallelOutputs& lines) {
  return hwl::WriteParallelOutputs(gLptBase, lines);
}

}  // namespace

// The answers of the descriptive entries.
constexpr hwl::FixedAnswers kAnswers{
    .lpt = true, .com = false, .joy = false,
    .shortDesc = kShortDesc, .longDesc = kLongDesc,
    .fullScaleVolts = 0.0, .resolutionBits = 0,
    .analogCapacity = 0, .digitalCapacity = hwl::kParallelInputCount};
HWL_DEFINE_FIXED_ENTRIES(kAnswers)

extern "C" {

HWL_EXPORT void HWL_CALL SetActivePortBaseAddr(uintptr_t lpt, uintptr_t, uintptr_t) {
  gLptBase = static_cast<uint16_t>(lpt & 0xFFFFu);
}

HWL_EXPORT void HWL_CALL GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) {
  for (unsigned k = 0; k < kLabels.size(); ++k) {
    hwl::WriteLabel(labels, lastIndex, kFirstDigitalLabel + k, kLabels[k]);
  }
}

// Raises each output line alone for 100 ms, then gives the lines back their states.
HWL_EXPORT void HWL_CALL RunTest(hwl_flag* ok) {
  hwl::WriteFlagOf(ok, [&] {
    return hwl::RunLineTest(gOutputs, hwl::kParallelLineTestSteps,
                                   hwl::ParallelLineTestStep, WriteOutputs);
  });
}

// Idle state: all twelve output lines low (data 0x00, control 0x0B).
HWL_EXPORT void HWL_CALL InitHard(hwl_flag* ok) {
  hwl::WriteFlagOf(ok, [&] {
    gOutputs.fill(false);
    return WriteOutputs(gOutputs);
  });
}

HWL_EXPORT void HWL_CALL ResetHard(hwl_flag* ok) { InitHard(ok); }

// Digital entries 0-4 from the status register (all 0 after a fault); nothing else is written.
HWL_EXPORT void HWL_CALL ReadValues(double*, uintptr_t, hwl_flag* digital, uintptr_t lastDigital,
                                    hwl_flag* ok) {
  hwl::WriteFlagOf(ok, [&] {
    return hwl::ScanParallelInputs(gLptBase, gInputs, digital, lastDigital);
  });
}

}  // extern "C"
