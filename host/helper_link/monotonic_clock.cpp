/*
 * Turns the system's monotonic time into one nanosecond count: 2 s and 5 ns give 2,000,000,005.
 */
#include "host/helper_link/monotonic_clock.h"

#include <time.h>

namespace velnoris::isolation {

uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace velnoris::isolation
