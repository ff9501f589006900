// Unlabelled.hwl: a plug-in of two analog inputs that exports no GetInputsLabel, so that its
// activation ends with the host's fault report (an error) after the library was loaded.
#include <cstdint>

#include "plugins/common/abi/hwl_abi.h"

extern "C" {

HWL_EXPORT void HWL_CALL GetAnalogInputsCapacity(unsigned char* count) {
  if (count != nullptr) *count = 2;
}

HWL_EXPORT void HWL_CALL ReadValues(double* analog, uintptr_t lastAnalog, hwl_flag* digital,
                                    uintptr_t lastDigital, hwl_flag* ok) {
  for (uintptr_t i = 0; i < 2 && i <= lastAnalog; ++i) analog[i] = 0.5;
  (void)digital;
  (void)lastDigital;
  *ok = 1;
}

}  // extern "C"
