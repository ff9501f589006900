#pragma once
#include <cstdint>

namespace velnoris {

struct CaptureState;
class Clock;
class PlatformServices;

// The pause at the end of a capture tick. t0 is read once; the pause lasts while the tick
// counter's difference from t0 (modulo 2^32, as a signed 32-bit value) is at most intervalMs,
// so an interval of 1 ends at the first reading at least 2 ms after t0, and an interval of 0 or
// less still reads the counter once. Events are dispatched throughout; the platform blocks
// while none arrives instead of spinning. An interval above 10,000 ms (longer than the Options
// dialog allows) ends as soon as a stop is requested, or at once when one already was.
void WaitCaptureInterval(const Clock& clock, PlatformServices& platform,
                         const CaptureState& capture, int32_t intervalMs);

}  // namespace velnoris
