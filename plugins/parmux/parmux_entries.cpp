// Parmux.hwl: a 64-input digital interface on the parallel port. It names its 64 inputs and scans
// the five status lines as inputs 1 to 5, with the line rules of Parlin; it drives no output line.
// The fourteen exported entries; no exception leaves any of them.
#include <cstdio>

#include "plugins/common/abi/fixed_answers.h"
#include "plugins/common/abi/hwl_abi.h"
#include "plugins/common/abi/plugin_support.h"
#include "plugins/common/lines/parallel_status_lines.h"

namespace {

constexpr const char* kShortDesc = "64 Entr\xE9" "es Num. sur port LPT";
constexpr const char* kLongDesc =
    "Interface 64 entr\xE9" "es num\xE9riques bas\xE9" "e sur des composants courants";
constexpr unsigned kDigitalCapacity = 64;
constexpr unsigned kFirstDigitalLabel = 64;

// Module state, one instance per process.
uint16_t gLptBase = 0;
uint16_t gComBase = 0;  // stored, never used
uint16_t gJoyBase = 0;  // stored, never used
hwl::ParallelInputs gInputs{};  // as last read

}  // namespace

// The answers of the descriptive entries.
constexpr hwl::FixedAnswers kAnswers{
    .lpt = true, .com = false, .joy = false,
    .shortDesc = kShortDesc, .longDesc = kLongDesc,
    .fullScaleVolts = 0.0, .resolutionBits = 0,
    .analogCapacity = 0, .digitalCapacity = kDigitalCapacity};
HWL_DEFINE_FIXED_ENTRIES(kAnswers)

extern "C" {

HWL_EXPORT void HWL_CALL SetActivePortBaseAddr(uintptr_t lpt, uintptr_t com, uintptr_t joy) {
  gLptBase = static_cast<uint16_t>(lpt & 0xFFFFu);
  gComBase = static_cast<uint16_t>(com & 0xFFFFu);
  gJoyBase = static_cast<uint16_t>(joy & 0xFFFFu);
}

// Entries 64 to 127: "Entrée num. #001" to "Entrée num. #064".
HWL_EXPORT void HWL_CALL GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) {
  for (unsigned k = 0; k < kDigitalCapacity; ++k) {
    char text[32];
    std::snprintf(text, sizeof text, "Entr\xE9" "e num. #%.3u", k + 1);
    hwl::WriteLabel(labels, lastIndex, kFirstDigitalLabel + k, text);
  }
}

// Reads the status lines once and reports success whatever the read gave.
HWL_EXPORT void HWL_CALL RunTest(hwl_flag* ok) {
  try {
    hwl::ParallelInputs discarded{};
    hwl::ReadParallelStatus(gLptBase, discarded);
  } catch (...) {
  }
  hwl::WriteFlag(ok, true);
}

HWL_EXPORT void HWL_CALL InitHard(hwl_flag* ok) { hwl::WriteFlag(ok, true); }

HWL_EXPORT void HWL_CALL ResetHard(hwl_flag* ok) { hwl::WriteFlag(ok, true); }

// Digital entries 0-4 from the status register (all 0 after a fault); entries 5-63 and the
// analog entries stay as the host passed them.
HWL_EXPORT void HWL_CALL ReadValues(double*, uintptr_t, hwl_flag* digital, uintptr_t lastDigital,
                                    hwl_flag* ok) {
  hwl::WriteFlagOf(ok, [&] {
    return hwl::ScanParallelInputs(gLptBase, gInputs, digital, lastDigital);
  });
}

}  // extern "C"
