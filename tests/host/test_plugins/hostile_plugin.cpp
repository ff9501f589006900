// A plug-in that misbehaves in one entry, built into several .hwl files (tests/host/helper_link.cmake)
// that differ by one definition HOSTILE_<ENTRY>=kind:
//   1 writes through a null pointer   2 ends its process (_exit(3))   3 never returns
//   4 writes past the buffer it was given (4 KB past a description, 128 entries past the label
//     table, 960 entries past each value table)   5 shows kHostileMessage through the host
//   6 aborts (SIGABRT, which no guard catches)   7 answers after 250 ms
//   8 shows kHostileMessage 1000 times through the host
// Without a definition every entry behaves: 3 analog inputs (k + 1) / 4, 2 digital inputs k % 2.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

#include "plugins/common/abi/hwl_abi.h"
#include "plugins/common/abi/plugin_support.h"

namespace {

[[maybe_unused]] const char kHostileMessage[] = "Message du plugin hostile \xE0 l'initialisation";

[[maybe_unused]] void Misbehave(int kind, volatile unsigned char* buffer, std::size_t givenBytes,
                                std::size_t pastBytes) {
  switch (kind) {
    case 1: *static_cast<volatile int*>(nullptr) = 1; break;
    case 2: _exit(3);
    case 3:
      for (;;) pause();
    case 4:
      for (std::size_t i = 0; i < givenBytes + pastBytes; ++i) buffer[i] = 0x5A;
      break;
    case 5: hwl::ShowHostMessage(kHostileMessage); break;
    case 6: std::abort();
    case 7: usleep(250000); break;
    case 8:
      for (int i = 0; i < 1000; ++i) hwl::ShowHostMessage(kHostileMessage);
      break;
    default: break;
  }
}

#define HOSTILE(entry, buffer, given, past) Misbehave(entry, reinterpret_cast<volatile unsigned char*>(buffer), given, past)

}  // namespace

extern "C" {

HWL_EXPORT void HWL_CALL GetPortsAvail(hwl_flag* lpt, hwl_flag* com, hwl_flag* joy) {
  hwl::WriteFlag(lpt, true);
  hwl::WriteFlag(com, false);
  hwl::WriteFlag(joy, false);
}

HWL_EXPORT void HWL_CALL SetActivePortBaseAddr(uintptr_t, uintptr_t, uintptr_t) {}

HWL_EXPORT void HWL_CALL GetShortDesc(unsigned char* desc, uintptr_t maxLength) {
#ifdef HOSTILE_SHORTDESC
  HOSTILE(HOSTILE_SHORTDESC, desc, maxLength + 1, 4096);
#endif
  hwl::CopyDescription(desc, maxLength, "Hostile test plug-in");
}

HWL_EXPORT void HWL_CALL GetLongDesc(unsigned char* desc, uintptr_t maxLength) {
  hwl::CopyDescription(desc, maxLength, "Hostile test plug-in, long description");
}

HWL_EXPORT void HWL_CALL GetCANFullScale(double* fullScale) { *fullScale = 5.0; }
HWL_EXPORT void HWL_CALL GetCANResolution(unsigned char* bits) { *bits = 10; }
HWL_EXPORT void HWL_CALL GetAnalogInputsCapacity(unsigned char* count) { *count = 3; }
HWL_EXPORT void HWL_CALL GetDigitalInputsCapacity(unsigned char* count) { *count = 2; }

HWL_EXPORT void HWL_CALL GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) {
#ifdef HOSTILE_LABELS
  HOSTILE(HOSTILE_LABELS, labels, (lastIndex + 1) * sizeof(hwl_label), 128 * sizeof(hwl_label));
#endif
  hwl::WriteLabel(labels, lastIndex, 0, "Hostile analog 1");
  hwl::WriteLabel(labels, lastIndex, 64, "Hostile digital 1");
}

HWL_EXPORT void HWL_CALL InterfaceDetected(hwl_flag* detected) { hwl::WriteFlag(detected, true); }
HWL_EXPORT void HWL_CALL RunTest(hwl_flag* ok) { hwl::WriteFlag(ok, true); }

HWL_EXPORT void HWL_CALL InitHard(hwl_flag* ok) {
#ifdef HOSTILE_INITHARD
  HOSTILE(HOSTILE_INITHARD, ok, 1, 0);
#endif
  hwl::WriteFlag(ok, true);
}

HWL_EXPORT void HWL_CALL ResetHard(hwl_flag* ok) { hwl::WriteFlag(ok, true); }

HWL_EXPORT void HWL_CALL ReadValues(double* analog, uintptr_t lastAnalog, hwl_flag* digital,
                                    uintptr_t lastDigital, hwl_flag* ok) {
#ifdef HOSTILE_READ
  HOSTILE(HOSTILE_READ, analog, (lastAnalog + 1) * sizeof(double), 960 * sizeof(double));
  HOSTILE(HOSTILE_READ, digital, lastDigital + 1, 960);
#endif
  for (unsigned k = 0; k < 3 && k <= lastAnalog; ++k) analog[k] = (k + 1) / 4.0;
  for (unsigned k = 0; k < 2 && k <= lastDigital; ++k) digital[k] = static_cast<hwl_flag>(k % 2);
  hwl::WriteFlag(ok, true);
}

}  // extern "C"
