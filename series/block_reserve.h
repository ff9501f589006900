#pragma once
// Memory for the series' blocks, allocated and first written ahead on a thread of its own. The
// first write to fresh memory costs a page fault per page, and on a virtual machine one of them
// now and then stalls for a millisecond or more while the host backs the page: taken from here,
// a block that a capture tick starts to fill is already backed, and the stall, if any, falls on
// the reserve's thread instead of the tick.
//
// The point buffers keep one for blocks of the default size (see point_buffer.cpp). Its thread
// starts with Start or the first Take; from then on it keeps between kLow and kHigh blocks
// ready: at most kHigh blocks of memory (under 5 MiB for blocks of 24 KiB) that no series uses.
// Blocks go back to the allocator as usual (operator delete), where the next ones allocated
// often find them still backed.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace velnoris::series {

class BlockReserve {
 public:
  static constexpr std::size_t kLow = 96;
  static constexpr std::size_t kHigh = 192;

  explicit BlockReserve(std::size_t bytes) : bytes_(bytes) {}
  // Starts the thread that makes blocks ready, unless it runs; false when it cannot start.
  bool Start();
  // A block of the reserve's size from ::operator new, already written; null when none is
  // ready (the caller allocates one itself then).
  void* Take();
  // Blocks ready now (for tests that wait for the thread's state).
  std::size_t ReadyCount();

  ~BlockReserve();  // ends the thread and frees the blocks still ready
  BlockReserve(const BlockReserve&) = delete;
  BlockReserve& operator=(const BlockReserve&) = delete;

 private:
  bool StartLocked();
  void Fill();

  const std::size_t bytes_;
  std::mutex mutex_;
  std::condition_variable wake_;  // fewer than kLow ready, or the end
  std::vector<void*> ready_;      // owned
  bool stopping_ = false;
  std::thread thread_;            // started by the first Take
};

}  // namespace velnoris::series
