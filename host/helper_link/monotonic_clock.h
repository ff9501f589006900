#pragma once
// The one clock of the isolation code: CLOCK_MONOTONIC, which the host and its helper processes
// read alike, so a time stamp written by one side means the same to the other.
#include <cstdint>

namespace velnoris::isolation {

uint64_t MonotonicNs();
// The same clock in whole milliseconds, for deadlines.
inline uint64_t MonotonicMs() { return MonotonicNs() / 1'000'000u; }

}  // namespace velnoris::isolation
