// Miravel.hwl: the Miravel 11-input, 10-bit converter on the modem lines of a PC serial port,
// reported as 14 analog inputs (11 measuring inputs, 3 test references). The fourteen exported
// entries; no exception leaves any of them.
//
// Two ways of reaching the port, after the backend of the port-access layer:
// - direct (raw port I/O, the counterpart of the kernel driver): no serial device is held; each
//   port selection tells the user whether the driver is ready, and a failed register write says
//   so too;
// - devices and emulator: the serial device of the selected port is held open (the device
//   backend reaches the registers through it); a failed open is not reported, and nothing is
//   shown to the user.
#include <algorithm>
#include <cstdio>

#include "plugins/common/abi/fixed_answers.h"
#include "plugins/common/abi/hwl_abi.h"
#include "plugins/common/abi/plugin_support.h"
#include "plugins/common/port_access/port_access.h"
#include "plugins/miravel/converter_protocol.h"

namespace {

constexpr const char* kShortDesc = "11 Entr\xE9" "es Anal. sur port COM";
constexpr const char* kLongDesc = "Interface 11 entr\xE9" "es analogiques bas\xE9" "e sur le Miravel";
constexpr unsigned kMeasuringInputs = 11;
constexpr double kFullScaleVolts = 5.0;
constexpr unsigned char kResolutionBits = 10;

bool UsesPortDriver() { return hwl::PortBackendIsDirect(); }

void TellWriteFault() {
  if (UsesPortDriver()) hwl::ShowHostMessage("OUPS !");
}

// Module state, one instance per process.
hwl::ConverterLines gLines{0, {}, {}, TellWriteFault};
bool gDriverReady = false;  // copied at each port selection under the port driver

}  // namespace

// The answers of the descriptive entries.
constexpr hwl::FixedAnswers kAnswers{
    .lpt = false, .com = true, .joy = false,
    .shortDesc = kShortDesc, .longDesc = kLongDesc,
    .fullScaleVolts = kFullScaleVolts, .resolutionBits = kResolutionBits,
    .analogCapacity = hwl::kConverterChannels, .digitalCapacity = 0};
HWL_DEFINE_FIXED_ENTRIES(kAnswers)

extern "C" {

// A non-standard address names no device but is used as the register base all the same.
HWL_EXPORT void HWL_CALL SetActivePortBaseAddr(uintptr_t, uintptr_t com, uintptr_t) {
  try {
    gLines.base = static_cast<uint16_t>(com & 0xFFFFu);
    if (UsesPortDriver()) {
      gDriverReady = hwl::PortDriverReady();
      hwl::ShowHostMessage(gDriverReady ? "Chargement Driver NT : OK"
                                        : "Chargement Driver NT : Erreur !");
    } else {
      hwl::PortCloseSerialDevice();
      if (hwl::IsStandardComBase(gLines.base)) hwl::PortOpenSerialDevice(gLines.base);
    }
  } catch (...) {
  }
}

// Entries 0-10: the measuring inputs 001-011; entries 11-13: the test references 001-003.
HWL_EXPORT void HWL_CALL GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) {
  for (unsigned k = 0; k < hwl::kConverterChannels; ++k) {
    char text[40];
    if (k < kMeasuringInputs) {
      std::snprintf(text, sizeof text, "Miravel Entr\xE9" "e anal. #%.3u", k + 1);
    } else {
      std::snprintf(text, sizeof text, "Miravel Test R\xE9" "f. #%.3u", k - kMeasuringInputs + 1);
    }
    hwl::WriteLabel(labels, lastIndex, k, text);
  }
}

HWL_EXPORT void HWL_CALL RunTest(hwl_flag* ok) {
  hwl::WriteFlagOf(ok, [&] { return hwl::RunConverterLineTest(gLines); });
}

HWL_EXPORT void HWL_CALL InitHard(hwl_flag* ok) {
  hwl::WriteFlagOf(ok, [&] { return hwl::InitConverterLines(gLines); });
}

HWL_EXPORT void HWL_CALL ResetHard(hwl_flag* ok) {
  hwl::WriteFlagOf(ok, [&] { return hwl::ResetConverter(gLines); });
}

// Analog entries 0-13 from one converter scan; after a failed scan no entry is written.
HWL_EXPORT void HWL_CALL ReadValues(double* analog, uintptr_t lastAnalog, hwl_flag*, uintptr_t,
                                    hwl_flag* ok) {
  hwl::WriteFlagOf(ok, [&] {
    hwl::ConverterValues values{};
    const bool scanned = hwl::ScanConverter(gLines, values);
    if (scanned && analog != nullptr) {
      const uintptr_t count = std::min<uintptr_t>(values.size() - 1, lastAnalog) + 1;
      std::copy_n(values.begin(), count, analog);
    }
    return scanned;
  });
}

}  // extern "C"
