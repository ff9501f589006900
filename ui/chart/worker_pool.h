#pragma once
// A few threads kept for the life of the process, for work that a paint splits and waits for
// (summarising long series, drawing bands of the chart into an image). The caller takes part and
// Run returns only when every part is done, so from outside a paint still runs in one thread and
// nothing it reads changes meanwhile. No Qt here.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velnoris::chart {

class WorkerPool {
 public:
  static WorkerPool& Instance();
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Threads that run parts, the caller included.
  int Parallelism() const { return static_cast<int>(threads_.size()) + 1; }
  // Runs part(i) for every i in [0, parts), spread over the pool and the caller.
  void Run(int parts, const std::function<void(int)>& part);
  // Run in two halves: Start hands the parts to the pool and returns at once, so that the
  // caller can do other work meanwhile; Finish takes part in what is left and returns when
  // every part is done. `part` must live until then. Every Start is followed by one Finish,
  // from the same thread; no other Run or Start comes between.
  void Start(int parts, const std::function<void(int)>& part);
  void Finish();

 private:
  explicit WorkerPool(int threads);
  void Work();
  void TakeParts();

  std::mutex callers_;  // one Run at a time, held from Start to Finish
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* part_ = nullptr;
  int parts_ = 0, next_ = 0, unfinished_ = 0;
  unsigned generation_ = 0;
  bool stop_ = false;
};

}  // namespace velnoris::chart
