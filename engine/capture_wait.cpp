#include "engine/capture_wait.h"

#include "common/clock.h"
#include "common/platform_services.h"
#include "engine/capture_state.h"

namespace velnoris {

namespace {

// The longest interval the Options dialog offers. A longer one (set in the settings file) would
// hold a stop request back for as long, up to weeks: such a wait ends as soon as a stop is
// requested, while waits in the dialog's range keep their exact timing.
constexpr int32_t kLongestDialogIntervalMs = 10000;

int32_t ElapsedSince(const Clock& clock, uint32_t t0) {
  // C++20 makes the conversion modular: a wrap of the counter gives the right difference.
  return static_cast<int32_t>(clock.TickMs() - t0);
}

}  // namespace

void WaitCaptureInterval(const Clock& clock, PlatformServices& platform,
                         const CaptureState& capture, int32_t intervalMs) {
  const bool stopEndsTheWait = intervalMs > kLongestDialogIntervalMs;
  const uint32_t t0 = clock.TickMs();
  for (int32_t elapsed = ElapsedSince(clock, t0); elapsed <= intervalMs;
       elapsed = ElapsedSince(clock, t0)) {
    if (stopEndsTheWait && capture.CaptureStopRequested) return;
    // Asking for one millisecond more than what remains lets the platform sleep through to the
    // first reading past the interval; an early return (an event) just loops again. A counter
    // reading behind t0 (negative difference) waits for the whole interval again, at most.
    const int64_t remaining = int64_t{intervalMs} - (elapsed < 0 ? 0 : elapsed);
    platform.WaitForEvents(static_cast<uint32_t>(remaining + 1));
  }
}

}  // namespace velnoris
