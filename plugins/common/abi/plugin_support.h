#pragma once
// Helpers every plug-in shares: copying a description, writing labels, waiting on the tick
// counter, and the host's message function. Header-only so that each .hwl carries its copy.
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "plugins/common/abi/hwl_abi.h"

namespace hwl {

// desc: host-owned, maxLength + 1 bytes. Writes the first min(len, maxLength, 255) bytes.
inline void CopyDescription(unsigned char* desc, uintptr_t maxLength, const char* text) {
  if (desc == nullptr) return;
  std::size_t n = std::strlen(text);
  if (n > maxLength) n = maxLength;
  if (n > 255) n = 255;
  desc[0] = static_cast<unsigned char>(n);
  std::memcpy(desc + 1, text, n);
}

// flag: host-owned byte (may be null), written 1 or 0.
inline void WriteFlag(hwl_flag* flag, bool value) {
  if (flag != nullptr) *flag = value ? 1 : 0;
}

// The flag of an entry whose work may throw: the result of `work`, or 0 when anything escapes
// it, so that no exception ever crosses the C interface.
template <class Work>
inline void WriteFlagOf(hwl_flag* flag, Work&& work) noexcept {
  try {
    WriteFlag(flag, work());
  } catch (...) {
    WriteFlag(flag, false);
  }
}

// Writes entry `index` of the host's label table unless it lies above lastIndex.
inline void WriteLabel(hwl_label* labels, uintptr_t lastIndex, unsigned index, const char* text) {
  if (labels == nullptr || index > lastIndex) return;
  CopyDescription(labels[index], 255, text);
}

// The system's millisecond tick counter, 32 bits (waits use the unsigned difference).
inline uint32_t TickMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// Returns once more than `ms` milliseconds have elapsed since `start`. Sleeps in short steps
// instead of spinning; the condition is the tick counter's, as on the original hardware.
inline void WaitMoreThan(uint32_t start, uint32_t ms) {
  while (static_cast<uint32_t>(TickMs() - start) <= ms) {
    timespec step{0, 1000000};  // 1 ms
    nanosleep(&step, nullptr);
  }
}

// Shows a cp1252 message through the host when it exports its message function, else on stderr.
inline void ShowHostMessage(const char* text) {
  auto fn = reinterpret_cast<hwl_host_message>(dlsym(RTLD_DEFAULT, HWL_HOST_MESSAGE_SYMBOL));
  if (fn != nullptr) {
    fn(text);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

}  // namespace hwl
