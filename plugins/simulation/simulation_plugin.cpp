// _Simulation.hwl: answers every scan with pseudo-random values, touches no port.
#include <cstdint>
#include <cstdio>

#include "plugins/common/abi/fixed_answers.h"
#include "plugins/common/abi/hwl_abi.h"
#include "plugins/common/abi/plugin_support.h"

namespace hwl {
namespace {

constexpr unsigned kAnalogCount = 64;
constexpr unsigned kDigitalCount = 64;

const char kShortDesc[] = "64 entr\xE9" "es anal. / 64 entr\xE9" "es num. simul\xE9" "es";
const char kLongDesc[] = "64 entr\xE9" "es analogique / 64 entr\xE9" "es num\xE9riques simul\xE9" "es";

// Module state, one instance per load.
uint16_t gLptBase = 0, gComBase = 0, gJoyBase = 0;  // stored, never used
uint32_t gRandomState = 0;                           // 0 at each load

// A draw in [0, n): the state moves on by the linear congruence, the draw is the upper half of
// the 64-bit product of the new state and n.
uint32_t Draw(uint32_t n) {
  gRandomState = gRandomState * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(gRandomState) * n) >> 32);
}

}  // namespace
}  // namespace hwl

using namespace hwl;

// The answers of the descriptive entries.
constexpr hwl::FixedAnswers kAnswers{
    .lpt = false, .com = false, .joy = false,
    .shortDesc = kShortDesc, .longDesc = kLongDesc,
    .fullScaleVolts = 0.0, .resolutionBits = 0,
    .analogCapacity = kAnalogCount, .digitalCapacity = kDigitalCount};
HWL_DEFINE_FIXED_ENTRIES(kAnswers)

extern "C" {

HWL_EXPORT void HWL_CALL SetActivePortBaseAddr(uintptr_t lpt, uintptr_t com, uintptr_t joy) {
  gLptBase = static_cast<uint16_t>(lpt & 0xFFFFu);
  gComBase = static_cast<uint16_t>(com & 0xFFFFu);
  gJoyBase = static_cast<uint16_t>(joy & 0xFFFFu);
}

HWL_EXPORT void HWL_CALL GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) {
  char text[64];
  for (unsigned k = 0; k < kAnalogCount; ++k) {
    std::snprintf(text, sizeof text, "Simul. Entr\xE9" "e anal. #%.3u", k + 1);
    WriteLabel(labels, lastIndex, k, text);
  }
  for (unsigned k = 0; k < kDigitalCount; ++k) {
    std::snprintf(text, sizeof text, "Simul. Entr\xE9" "e num. #%.3u", k + 1);
    WriteLabel(labels, lastIndex, HWL_VALUE_COUNT + k, text);
  }
}

HWL_EXPORT void HWL_CALL RunTest(hwl_flag* ok) { WriteFlag(ok, true); }
HWL_EXPORT void HWL_CALL InitHard(hwl_flag* ok) { WriteFlag(ok, true); }
HWL_EXPORT void HWL_CALL ResetHard(hwl_flag* ok) { WriteFlag(ok, true); }

// Every scan makes its 128 draws, analog first, so that the sequence does not depend on the
// last indices; entries above a last index are left as the host passed them.
HWL_EXPORT void HWL_CALL ReadValues(double* analog, uintptr_t lastAnalog, hwl_flag* digital,
                                    uintptr_t lastDigital, hwl_flag* ok) {
  for (unsigned k = 0; k < kAnalogCount; ++k) {
    const uint32_t r = Draw(1000);
    if (analog != nullptr && k <= lastAnalog) analog[k] = static_cast<double>(r) / 1000.0;
  }
  for (unsigned k = 0; k < kDigitalCount; ++k) {
    const uint32_t r = Draw(2);
    if (digital != nullptr && k <= lastDigital) digital[k] = static_cast<hwl_flag>(r);
  }
  WriteFlag(ok, true);
}

}  // extern "C"
