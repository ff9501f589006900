#pragma once
// The eight entries whose answers never change for a given plug-in (ports driven, descriptions,
// converter, capacities, interface detection) are defined once here, from the plug-in's table of
// fixed answers, so that every library answers them the same way.
#include <cstdint>

#include "plugins/common/abi/hwl_abi.h"
#include "plugins/common/abi/plugin_support.h"

namespace hwl {

struct FixedAnswers {
  bool lpt, com, joy;          // port kinds the plug-in drives
  const char* shortDesc;       // cp1252
  const char* longDesc;        // cp1252
  double fullScaleVolts;       // 0 without converter
  unsigned char resolutionBits;
  unsigned char analogCapacity;
  unsigned char digitalCapacity;
};

// out: a host-owned byte or double, may be null.
template <typename T>
inline void WriteAnswer(T* out, T value) {
  if (out != nullptr) *out = value;
}

}  // namespace hwl

// Defines the eight fixed-answer entries from a constant hwl::FixedAnswers. InterfaceDetected
// writes 1 in every plug-in of the system.
#define HWL_DEFINE_FIXED_ENTRIES(answers)                                                     \
  extern "C" {                                                                                \
  HWL_EXPORT void HWL_CALL GetPortsAvail(hwl_flag* lpt, hwl_flag* com, hwl_flag* joy) {       \
    hwl::WriteFlag(lpt, (answers).lpt);                                                       \
    hwl::WriteFlag(com, (answers).com);                                                       \
    hwl::WriteFlag(joy, (answers).joy);                                                       \
  }                                                                                           \
  HWL_EXPORT void HWL_CALL GetShortDesc(unsigned char* desc, uintptr_t maxLength) {           \
    hwl::CopyDescription(desc, maxLength, (answers).shortDesc);                               \
  }                                                                                           \
  HWL_EXPORT void HWL_CALL GetLongDesc(unsigned char* desc, uintptr_t maxLength) {            \
    hwl::CopyDescription(desc, maxLength, (answers).longDesc);                                \
  }                                                                                           \
  HWL_EXPORT void HWL_CALL GetCANFullScale(double* fullScale) {                               \
    hwl::WriteAnswer(fullScale, (answers).fullScaleVolts);                                    \
  }                                                                                           \
  HWL_EXPORT void HWL_CALL GetCANResolution(unsigned char* bits) {                            \
    hwl::WriteAnswer(bits, (answers).resolutionBits);                                         \
  }                                                                                           \
  HWL_EXPORT void HWL_CALL GetAnalogInputsCapacity(unsigned char* count) {                    \
    hwl::WriteAnswer(count, (answers).analogCapacity);                                        \
  }                                                                                           \
  HWL_EXPORT void HWL_CALL GetDigitalInputsCapacity(unsigned char* count) {                   \
    hwl::WriteAnswer(count, (answers).digitalCapacity);                                       \
  }                                                                                           \
  HWL_EXPORT void HWL_CALL InterfaceDetected(hwl_flag* detected) {                            \
    hwl::WriteFlag(detected, true);                                                           \
  }                                                                                           \
  }
