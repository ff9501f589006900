// ports.ini: any text gives a configuration within its ranges and bounded warnings.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "plugins/common/port_access/ports_config.h"

namespace {

// Ends by abort rather than a return value, because libFuzzer treats the abort as a crash and
// keeps the input.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace hwl;
  // The bytes have no terminating zero, so the view carries the length and embedded zeros reach
  // the parser too.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PortsConfig c = ParsePortsConfig(text, "/base");
  // A list of exactly kMaxPortsWarnings + 1 entries still passes; one more aborts.
  Check(c.warnings.size() <= kMaxPortsWarnings + 1, "too many warnings");
  for (const std::string& w : c.warnings) Check(w.size() <= 200, "warning too long");
  const EmulatorConfig& e = c.emulator;
  Check(e.adcBusyReads >= -1 && e.adcBusyReads <= 1000000, "busy reads");
  Check(e.faultAfterAccesses >= 0, "fault after accesses");
  for (const AdcInputSource& in : e.adcInputs) {
    // The flag decides which fields count: a sine input's code and a constant input's wave values
    // go unchecked.
    if (in.sine) {
      Check(std::isfinite(in.center) && std::isfinite(in.amplitude), "sine centre or amplitude");
      // Infinity would pass the sign test alone, hence isfinite as well.
      Check(std::isfinite(in.periodSeconds) && in.periodSeconds > 0.0, "sine period");
    } else {
      Check(in.code >= 0 && in.code <= 1023, "code");
    }
  }
  for (const std::string& device : c.com) Check(!device.empty(), "empty device name");
  for (const std::string& device : c.lpt) Check(!device.empty(), "empty device name");
  return 0;
}
