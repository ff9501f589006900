/*
 * Splits the numbered parts of one job between a fixed set of threads and the calling thread.
 * Start publishes the job under mutex_ and wakes the workers; they and Finish draw indices from
 * the shared next_ counter until it reaches parts_. Finish then waits for unfinished_ to drop to
 * zero, since a part already handed out may still be running.
 */
#include "ui/chart/worker_pool.h"

#include <algorithm>

namespace velnoris::chart {

namespace {
constexpr int kMaxThreads = 8;
}

WorkerPool& WorkerPool::Instance() {
  // hardware_concurrency may return 0: the clamp then gives no threads, and the caller runs every
  // part in Finish.
  static WorkerPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 0,
                                    kMaxThreads - 1));
  return pool;
}

WorkerPool::WorkerPool(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

// Takes parts until none is left; called with mutex_ held, returns with it held.
void WorkerPool::TakeParts() {
  while (next_ < parts_) {
    const int i = next_++;
    const std::function<void(int)>& part = *part_;
    mutex_.unlock();
    part(i);
    mutex_.lock();
    if (--unfinished_ == 0) done_.notify_all();
  }
}

void WorkerPool::Work() {
  std::unique_lock lock(mutex_);
  unsigned seen = generation_;
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    TakeParts();
  }
}

void WorkerPool::Run(int parts, const std::function<void(int)>& part) {
  Start(parts, part);
  Finish();
}

void WorkerPool::Start(int parts, const std::function<void(int)>& part) {
  callers_.lock();
  std::lock_guard lock(mutex_);
  part_ = &part;
  parts_ = std::max(parts, 0);
  next_ = 0;
  unfinished_ = parts_;
  ++generation_;
  if (parts_ > 0) wake_.notify_all();
}

void WorkerPool::Finish() {
  {
    std::unique_lock lock(mutex_);
    TakeParts();
    done_.wait(lock, [&] { return unfinished_ == 0; });
    // Cleared together with parts_ under the lock, so a worker that wakes late finds no part left
    // and never reads the null pointer.
    part_ = nullptr;
    parts_ = 0;
  }
  callers_.unlock();
}

}  // namespace velnoris::chart
