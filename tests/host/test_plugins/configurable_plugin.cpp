// One test plug-in source, built into several .hwl files that differ by their compile
// definitions (tests/host/host_test_plugins.cmake):
//   TP_ANALOG, TP_DIGITAL      capacities answered (default 0)
//   TP_RESOLUTION, TP_FULLSCALE  converter answers (default 0)
//   TP_PORTS                    bit 0 LPT, bit 1 COM, bit 2 JOY
//   TP_ACCENTED_DESC            cp1252 descriptions with accents instead of the plain ones
//   TP_NO_DESC                  GetShortDesc and GetLongDesc not exported
//   TP_NO_DIGITAL_CAP           GetDigitalInputsCapacity not exported
//   TP_NO_LABELS                GetInputsLabel not exported
//   TP_NO_PORTS                 GetPortsAvail not exported
//   TP_NO_CONVERTER             GetCANResolution and GetCANFullScale not exported
//   TP_NO_ANALOG_CAP            GetAnalogInputsCapacity not exported
//   TP_NO_SETPORTS              SetActivePortBaseAddr not exported
//   TP_NO_INIT                  InitHard not exported
//   TP_THROW_SHORTDESC          GetShortDesc lets a C++ exception escape
//   TP_CRASH_<ENTRY>=kind       the entry crashes: 1 null write (SIGSEGV), 2 trap (SIGILL),
//                               3 SIGFPE, 4 stack overflow (SIGSEGV on the guard page), 5 SIGBUS
//   TP_CRASH_INIT=kind          the module initialisation crashes
//   TP_CRASH_INITHARD=kind      InitHard crashes
//   TP_MESSAGE_ON_INIT          InitHard shows kInitMessage through the host
// Every call is appended to the file named by VELNORIS_TEST_PLUGIN_LOG when it is set, so that
// tests can see which entries the host called, in which order.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "plugins/common/abi/hwl_abi.h"
#include "plugins/common/abi/plugin_support.h"

#ifndef TP_ANALOG
#define TP_ANALOG 0
#endif
#ifndef TP_DIGITAL
#define TP_DIGITAL 0
#endif
#ifndef TP_RESOLUTION
#define TP_RESOLUTION 0
#endif
#ifndef TP_FULLSCALE
#define TP_FULLSCALE 0.0
#endif
#ifndef TP_PORTS
#define TP_PORTS 0
#endif
#ifdef TP_ACCENTED_DESC
#define TP_SHORT "Cinq entr\xE9" "es num\xE9riques"
#define TP_LONG "Cinq entr\xE9" "es num\xE9riques sur le port parall\xE8le"
#else
#define TP_SHORT "Test plug-in"
#define TP_LONG "Test plug-in, long description"
#endif

namespace {

void Log(const char* line) {
  const char* path = std::getenv("VELNORIS_TEST_PLUGIN_LOG");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

volatile int gDepth = 0;
[[maybe_unused]] const char kInitMessage[] = "Message du plugin \xE0 l'initialisation";
constexpr unsigned kAnalog = TP_ANALOG;
constexpr unsigned kDigital = TP_DIGITAL;

[[maybe_unused]] __attribute__((noinline)) int Recurse(int n) {
  volatile char pad[4096];
  if (gDepth < 0) return 0;  // never: the depth only grows
  pad[0] = static_cast<char>(n);
  gDepth = gDepth + 1;
  return Recurse(n + 1) + pad[0];  // not a tail call: every level keeps its frame
}

[[maybe_unused]] void Crash(int kind) {
  switch (kind) {
    case 1: {
      volatile int* nowhere = nullptr;
      *nowhere = 1;
      break;
    }
    case 2: __builtin_trap();
    case 3: raise(SIGFPE); break;
    case 4: Recurse(0); break;
    case 5: raise(SIGBUS); break;
    default: break;
  }
}

#define TP_MAYBE_CRASH(macro) Crash(macro)

void SetFlag(hwl_flag* flag, hwl_flag value) {
  if (flag != nullptr) *flag = value;
}

struct ModuleLifetime {
  ModuleLifetime() {
    Log("load");
#ifdef TP_CRASH_INIT
    Crash(TP_CRASH_INIT);
#endif
  }
  ~ModuleLifetime() { Log("unload"); }
} gLifetime;

}  // namespace

extern "C" {

#ifndef TP_NO_PORTS
HWL_EXPORT void HWL_CALL GetPortsAvail(hwl_flag* lpt, hwl_flag* com, hwl_flag* joy) {
  Log("GetPortsAvail");
  SetFlag(lpt, (TP_PORTS & 1) ? 1 : 0);
  SetFlag(com, (TP_PORTS & 2) ? 1 : 0);
  SetFlag(joy, (TP_PORTS & 4) ? 1 : 0);
}
#endif

#ifndef TP_NO_SETPORTS
HWL_EXPORT void HWL_CALL SetActivePortBaseAddr(uintptr_t lpt, uintptr_t com, uintptr_t joy) {
  char line[96];
  std::snprintf(line, sizeof line, "SetActivePortBaseAddr %u %u %u", static_cast<unsigned>(lpt & 0xFFFF),
                static_cast<unsigned>(com & 0xFFFF), static_cast<unsigned>(joy & 0xFFFF));
  Log(line);
}
#endif

#ifndef TP_NO_DESC
HWL_EXPORT void HWL_CALL GetShortDesc(unsigned char* desc, uintptr_t maxLength) {
  Log("GetShortDesc");
#ifdef TP_CRASH_SHORTDESC
  TP_MAYBE_CRASH(TP_CRASH_SHORTDESC);
#endif
#ifdef TP_THROW_SHORTDESC
  throw std::runtime_error("short description unavailable");
#endif
  hwl::CopyDescription(desc, maxLength, TP_SHORT);
}

HWL_EXPORT void HWL_CALL GetLongDesc(unsigned char* desc, uintptr_t maxLength) {
  Log("GetLongDesc");
  hwl::CopyDescription(desc, maxLength, TP_LONG);
}
#endif

#ifndef TP_NO_CONVERTER
HWL_EXPORT void HWL_CALL GetCANFullScale(double* fullScale) {
  Log("GetCANFullScale");
  if (fullScale != nullptr) *fullScale = TP_FULLSCALE;
}

HWL_EXPORT void HWL_CALL GetCANResolution(unsigned char* bits) {
  Log("GetCANResolution");
  if (bits != nullptr) *bits = TP_RESOLUTION;
}
#endif

#ifndef TP_NO_ANALOG_CAP
HWL_EXPORT void HWL_CALL GetAnalogInputsCapacity(unsigned char* count) {
  Log("GetAnalogInputsCapacity");
  if (count != nullptr) *count = static_cast<unsigned char>(kAnalog);
}
#endif

#ifndef TP_NO_DIGITAL_CAP
HWL_EXPORT void HWL_CALL GetDigitalInputsCapacity(unsigned char* count) {
  Log("GetDigitalInputsCapacity");
  if (count != nullptr) *count = static_cast<unsigned char>(kDigital);
}
#endif

#ifndef TP_NO_LABELS
// Writes every entry it is given, inside its capacities or not: the host must pick its own.
HWL_EXPORT void HWL_CALL GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) {
  Log("GetInputsLabel");
#ifdef TP_CRASH_LABELS
  TP_MAYBE_CRASH(TP_CRASH_LABELS);
#endif
  char text[32];
  for (unsigned i = 0; i <= lastIndex && i < HWL_LABEL_COUNT; ++i) {
    std::snprintf(text, sizeof text, "Lbl #%u", i);
    hwl::WriteLabel(labels, lastIndex, i, text);
  }
}
#endif

HWL_EXPORT void HWL_CALL InterfaceDetected(hwl_flag* detected) {
  Log("InterfaceDetected");
  SetFlag(detected, 1);
}

HWL_EXPORT void HWL_CALL RunTest(hwl_flag* ok) {
  Log("RunTest");
#ifdef TP_CRASH_RUNTEST
  TP_MAYBE_CRASH(TP_CRASH_RUNTEST);
#endif
  SetFlag(ok, 1);
}

#ifndef TP_NO_INIT
HWL_EXPORT void HWL_CALL InitHard(hwl_flag* ok) {
  Log("InitHard");
#ifdef TP_CRASH_INITHARD
  TP_MAYBE_CRASH(TP_CRASH_INITHARD);
#endif
#ifdef TP_MESSAGE_ON_INIT
  hwl::ShowHostMessage(kInitMessage);
#endif
  SetFlag(ok, 1);
}
#endif

HWL_EXPORT void HWL_CALL ResetHard(hwl_flag* ok) {
  Log("ResetHard");
#ifdef TP_CRASH_RESETHARD
  TP_MAYBE_CRASH(TP_CRASH_RESETHARD);
#endif
  SetFlag(ok, 0);  // distinguishable from RunTest's answer
}

// Analog entry k := (k + 1) / 4, digital entry k := k mod 2, within the capacities only.
HWL_EXPORT void HWL_CALL ReadValues(double* analog, uintptr_t lastAnalog, hwl_flag* digital,
                                    uintptr_t lastDigital, hwl_flag* ok) {
  Log("ReadValues");
#ifdef TP_CRASH_READVALUES
  TP_MAYBE_CRASH(TP_CRASH_READVALUES);
#endif
  const unsigned analogCount = std::min<unsigned>(kAnalog, HWL_VALUE_COUNT);
  const unsigned digitalCount = std::min<unsigned>(kDigital, HWL_VALUE_COUNT);
  for (unsigned k = 0; k < analogCount && k <= lastAnalog; ++k) analog[k] = (k + 1) / 4.0;
  for (unsigned k = 0; k < digitalCount && k <= lastDigital; ++k)
    digital[k] = static_cast<hwl_flag>(k % 2);
  SetFlag(ok, 1);
}

}  // extern "C"
