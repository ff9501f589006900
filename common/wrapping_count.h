#pragma once
// The counters of a capture (alarm starts, alarm changes, the record window's ticks) are signed
// 32-bit; a run long enough to pass 2^31 wraps instead of overflowing.
#include <cstdint>

namespace velnoris {

inline int32_t Incremented(int32_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
}

}  // namespace velnoris
