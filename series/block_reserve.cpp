/*
 * Keeps a stock of memory blocks filled by a background thread, so that Take usually just pops a
 * pointer. The stock and the stop flag are shared under mutex_; Take wakes Fill when the stock
 * runs low, and the destructor stops and joins it.
 */
#include "series/block_reserve.h"

#include <unistd.h>

#include <chrono>
#include <new>
#include <system_error>

namespace velnoris::series {

namespace {

// One write per page makes the system back the whole block now.
void WritePages(void* block, std::size_t bytes) {
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t step = page > 0 ? static_cast<std::size_t>(page) : 4096;
  volatile char* const bytesOf = static_cast<char*>(block);
  for (std::size_t i = 0; i < bytes; i += step) bytesOf[i] = 0;
  // The block need not start on a page boundary: 8192 bytes starting 100 bytes into a 4096-byte
  // page touch three pages, and the loop writes to only two.
  bytesOf[bytes - 1] = 0;
}

}  // namespace

BlockReserve::~BlockReserve() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without the lock, which Fill needs in order to see stopping_ and return.
  if (thread_.joinable()) thread_.join();
  for (void* block : ready_) ::operator delete(block);
}

bool BlockReserve::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  return StartLocked();
}

bool BlockReserve::StartLocked() {
  if (thread_.joinable()) return true;
  if (stopping_) return false;
  try {
    ready_.reserve(kHigh);  // the thread's push_back never allocates
    thread_ = std::thread([this] { Fill(); });
  } catch (const std::bad_alloc&) {
    return false;  // tried again at the next Take
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void* BlockReserve::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!StartLocked()) return nullptr;
  // Tested before the pop: at 96 ready, this Take leaves 95, which is when Fill's wait condition
  // becomes true.
  if (ready_.size() <= kLow) wake_.notify_one();
  if (ready_.empty()) return nullptr;
  void* const block = ready_.back();
  ready_.pop_back();
  return block;
}

std::size_t BlockReserve::ReadyCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_.size();
}

void BlockReserve::Fill() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || ready_.size() < kLow; });
    while (!stopping_ && ready_.size() < kHigh) {
      // Allocation and page faults happen unlocked, so Take does not wait for them.
      lock.unlock();
      void* block = ::operator new(bytes_, std::nothrow);
      if (block != nullptr) WritePages(block, bytes_);
      lock.lock();
      if (block == nullptr) {
        // Out of memory: the series allocate (and fail) on their own meanwhile.
        wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; });
        break;
      }
      ready_.push_back(block);
    }
    if (stopping_) return;
  }
}

}  // namespace velnoris::series
