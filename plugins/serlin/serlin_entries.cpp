// Serlin.hwl: the four modem-status lines of a PC serial port as four digital inputs, and a line
// test of its three output lines. The serial device is held open while its port is selected, and
// the registers are touched only while it is. The fourteen exported entries; no exception leaves
// any of them.
#include <algorithm>
#include <array>

#include "plugins/common/abi/fixed_answers.h"
#include "plugins/common/abi/hwl_abi.h"
#include "plugins/common/abi/plugin_support.h"
#include "plugins/common/lines/output_line_sweep.h"
#include "plugins/common/lines/modem_registers.h"
#include "plugins/common/port_access/port_access.h"

namespace {

constexpr const char* kShortDesc = "4 Entr\xE9" "es Num. sur port COM";
constexpr const char* kLongDesc = "4 entr\xE9" "es num\xE9riques directes sur port s\xE9rie";
constexpr unsigned kDigitalCapacity = 4;
constexpr std::array<const char*, kDigitalCapacity> kLabels{"CTS", "DSR", "RI", "DCD"};
constexpr unsigned kFirstDigitalLabel = 64;

// Module state, one instance per process. The held device lives in the port-access layer.
uint16_t gComBase = 0;
hwl::ModemInputs gInputs{};    // as last read; 0 after loading
hwl::ModemOutputs gOutputs{};  // DTR, RTS, break; off after loading

// Reads the four inputs into gInputs. False, gInputs unchanged, without the device or on a fault.
bool ReadModemStatus() {
  if (!hwl::PortSerialDeviceHeld()) return false;
  try {
    gInputs = hwl::ReadModemRegisters(gComBase);
    return true;
  } catch (const hwl::PortFault&) {
    return false;
  }
}

// False, without any port access, when no device is held; false on a fault.
bool WriteModemControl(const hwl::ModemOutputs& lines) {
  if (!hwl::PortSerialDeviceHeld()) return false;
  try {
    hwl::WriteModemRegisters(gComBase, lines);
    return true;
  } catch (const hwl::PortFault&) {
    return false;
  }
}

}  // namespace

// The answers of the descriptive entries.
constexpr hwl::FixedAnswers kAnswers{
    .lpt = false, .com = true, .joy = false,
    .shortDesc = kShortDesc, .longDesc = kLongDesc,
    .fullScaleVolts = 0.0, .resolutionBits = 0,
    .analogCapacity = 0, .digitalCapacity = kDigitalCapacity};
HWL_DEFINE_FIXED_ENTRIES(kAnswers)

extern "C" {

// Releases the device held, then takes the one of the new address; a failed open is not
// reported here (the scans and the test then report 0).
HWL_EXPORT void HWL_CALL SetActivePortBaseAddr(uintptr_t, uintptr_t com, uintptr_t) {
  try {
    gComBase = static_cast<uint16_t>(com & 0xFFFFu);
    hwl::PortCloseSerialDevice();
    if (hwl::IsStandardComBase(gComBase)) hwl::PortOpenSerialDevice(gComBase);
  } catch (...) {
  }
}

HWL_EXPORT void HWL_CALL GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) {
  for (unsigned k = 0; k < kLabels.size(); ++k) {
    hwl::WriteLabel(labels, lastIndex, kFirstDigitalLabel + k, kLabels[k]);
  }
}

// Asserts DTR, RTS and break alone for 100 ms each, then gives the lines back their states.
HWL_EXPORT void HWL_CALL RunTest(hwl_flag* ok) {
  hwl::WriteFlagOf(ok, [&] {
    return hwl::RunLineTest(gOutputs, hwl::kModemLineTestSteps,
                                   hwl::ModemLineTestStep, WriteModemControl);
  });
}

// The outputs are only marked off; the port keeps its registers until the next line test.
HWL_EXPORT void HWL_CALL InitHard(hwl_flag* ok) {
  gOutputs = {};
  hwl::WriteFlag(ok, true);
}

HWL_EXPORT void HWL_CALL ResetHard(hwl_flag* ok) { hwl::WriteFlag(ok, true); }

// Digital entries 0-3: CTS, DSR, RI, DCD. After a failed read they repeat the last good reading.
HWL_EXPORT void HWL_CALL ReadValues(double*, uintptr_t, hwl_flag* digital, uintptr_t lastDigital,
                                    hwl_flag* ok) {
  hwl::WriteFlagOf(ok, [&] {
    const bool read = ReadModemStatus();
    if (digital != nullptr) {
      const std::array<hwl_flag, kDigitalCapacity> states{gInputs.cts, gInputs.dsr, gInputs.ri,
                                                          gInputs.dcd};
      const uintptr_t count = std::min<uintptr_t>(states.size() - 1, lastDigital) + 1;
      std::copy_n(states.begin(), count, digital);
    }
    return read;
  });
}

}  // extern "C"
