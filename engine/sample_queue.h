#pragma once
// The published samples on their way out: the capture tick copies the values of the shown inputs
// into a fixed slot (no allocation, no system call), and a thread of the queue's own makes the
// JSON and posts it to the sink. A tick that finds every slot taken is dropped and counted: the
// capture never waits for the publisher.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "publish/payloads.h"

namespace velnoris {

class MessageSink;

class SampleQueue {
 public:
  static constexpr std::size_t kSlots = 64;
  static constexpr uint32_t kWakeMs = 50;  // the thread looks for samples this often

  SampleQueue() = default;
  ~SampleQueue();  // Stop()
  SampleQueue(const SampleQueue&) = delete;
  SampleQueue& operator=(const SampleQueue&) = delete;

  // Samples go to `sink` on `topic` (UTF-8) from now on; starts the thread.
  void Start(MessageSink* sink, std::string topic);
  // Posts what is queued, then ends the thread. The sink is not used after it returns.
  void Stop();
  // The inputs of the samples pushed from now on; values[i] of a Push belongs to inputs[i].
  void Describe(std::shared_ptr<const std::vector<publish::InputName>> inputs);
  // One tick's values at `time` (days); false when no slot was free (the tick is dropped).
  bool Push(double time, const double* values, std::size_t count);
  // Blocks until every pushed tick has been posted (tests, the end of a capture).
  void WaitPosted();
  uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  struct Slot {
    double time = 0.0;
    uint32_t count = 0;
    std::shared_ptr<const std::vector<publish::InputName>> inputs;  // set when they changed
    double values[128];
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable posted_;
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
  std::size_t head_ = 0, tail_ = 0;  // counts; [head_, tail_) waits for the thread
  bool stopping_ = false;
  bool flushNow_ = false;
  std::shared_ptr<const std::vector<publish::InputName>> nextInputs_;
  MessageSink* sink_ = nullptr;
  std::string topic_;
  std::atomic<uint64_t> dropped_{0};
  std::thread thread_;
};

}  // namespace velnoris
