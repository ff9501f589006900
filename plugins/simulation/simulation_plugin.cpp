// _Simulation.hwl: answers every scan with pseudo-random values, touches no port.
#include <cstdint>
#include <cstdio>

#include "hwl_abi.h"
#include "plugin_support.h"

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

void SetFlag(hwl_flag* flag, hwl_flag value) {
  if (flag != nullptr) *flag = value;
}

}  // namespace
}  // namespace hwl

using namespace hwl;

extern "C" {

HWL_EXPORT void HWL_CALL GetPortsAvail(hwl_flag* lpt, hwl_flag* com, hwl_flag* joy) {
  SetFlag(lpt, 0);
  SetFlag(com, 0);
  SetFlag(joy, 0);
}

HWL_EXPORT void HWL_CALL SetActivePortBaseAddr(uintptr_t lpt, uintptr_t com, uintptr_t joy) {
  gLptBase = static_cast<uint16_t>(lpt & 0xFFFFu);
  gComBase = static_cast<uint16_t>(com & 0xFFFFu);
  gJoyBase = static_cast<uint16_t>(joy & 0xFFFFu);
}

HWL_EXPORT void HWL_CALL GetShortDesc(unsigned char* desc, uintptr_t maxLength) {
  CopyDescription(desc, maxLength, kShortDesc);
}

HWL_EXPORT void HWL_CALL GetLongDesc(unsigned char* desc, uintptr_t maxLength) {
  CopyDescription(desc, maxLength, kLongDesc);
}

HWL_EXPORT void HWL_CALL GetCANFullScale(double* fullScale) {
  if (fullScale != nullptr) *fullScale = 0.0;
}

HWL_EXPORT void HWL_CALL GetCANResolution(unsigned char* bits) {
  if (bits != nullptr) *bits = 0;
}

HWL_EXPORT void HWL_CALL GetAnalogInputsCapacity(unsigned char* count) {
  if (count != nullptr) *count = kAnalogCount;
}

HWL_EXPORT void HWL_CALL GetDigitalInputsCapacity(unsigned char* count) {
  if (count != nullptr) *count = kDigitalCount;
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

HWL_EXPORT void HWL_CALL InterfaceDetected(hwl_flag* detected) { SetFlag(detected, 1); }
HWL_EXPORT void HWL_CALL RunTest(hwl_flag* ok) { SetFlag(ok, 1); }
HWL_EXPORT void HWL_CALL InitHard(hwl_flag* ok) { SetFlag(ok, 1); }
HWL_EXPORT void HWL_CALL ResetHard(hwl_flag* ok) { SetFlag(ok, 1); }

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
  SetFlag(ok, 1);
}

}  // extern "C"
