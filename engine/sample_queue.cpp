/*
 * Carries samples from the capture tick to a background thread through a ring of fixed slots under
 * one mutex. While the thread runs, head_ and tail_ only grow: their difference is the number
 * waiting, and a count modulo the ring size gives its slot. Push copies a tick in under the lock;
 * Run builds and posts the payload with the lock released, then advances head_. Push refuses ticks
 * until Start has made the thread.
 */
#include "engine/sample_queue.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

#include "engine/message_sink.h"
#include "engine/publish_time.h"

namespace velnoris {

SampleQueue::~SampleQueue() { Stop(); }

void SampleQueue::Start(MessageSink* sink, std::string topic) {
  // Assigning to a std::thread that is still joinable would end the program, so an earlier run is
  // finished first.
  Stop();
  std::lock_guard lock(mutex_);
  sink_ = sink;
  topic_ = std::move(topic);
  head_ = tail_ = 0;
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void SampleQueue::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_one();
  // Joined with the mutex free, since Run needs it to drain the queue and see stopping_.
  thread_.join();
  std::lock_guard lock(mutex_);
  sink_ = nullptr;
}

void SampleQueue::Describe(std::shared_ptr<const std::vector<publish::InputName>> inputs) {
  std::lock_guard lock(mutex_);
  nextInputs_ = std::move(inputs);
}

bool SampleQueue::Push(double time, const double* values, std::size_t count) {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) return false;
  const std::size_t waiting = tail_ - head_;
  if (waiting == slots_.size()) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  Slot& slot = slots_[tail_ % slots_.size()];
  slot.time = time;
  // Values past the 128 a slot holds are cut off.
  slot.count = static_cast<uint32_t>(std::min<std::size_t>(count, std::size(slot.values)));
  std::memcpy(slot.values, values, slot.count * sizeof(double));
  // Only the first sample after Describe carries the list; Run keeps it for the later ones.
  slot.inputs = std::move(nextInputs_);  // the shared pointer moves: nothing allocated here
  nextInputs_.reset();
  ++tail_;
  // The thread wakes on its own every kWakeMs; early only when half the slots are taken.
  const bool wake = waiting + 1 >= slots_.size() / 2;
  lock.unlock();
  // With 64 slots, the push that fills the 32nd wakes the thread.
  if (wake) wake_.notify_one();
  return true;
}

void SampleQueue::WaitPosted() {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) return;
  // Ticks pushed after this point do not prolong the wait.
  const std::size_t target = tail_;
  flushNow_ = true;
  wake_.notify_one();
  posted_.wait(lock, [&] { return head_ >= target; });
}

void SampleQueue::Run() {
  std::shared_ptr<const std::vector<publish::InputName>> inputs;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, std::chrono::milliseconds(kWakeMs),
                   [&] { return stopping_ || flushNow_ || tail_ - head_ >= slots_.size() / 2; });
    flushNow_ = false;
    while (head_ != tail_) {
      // The slot stays the thread's until head_ passes it: the tick never writes a waiting slot.
      Slot& slot = slots_[head_ % slots_.size()];
      if (slot.inputs) inputs = std::move(slot.inputs);
      lock.unlock();
      static const std::vector<publish::InputName> kNone;
      std::string payload = publish::SamplesPayload(IsoTimeOfDays(slot.time), inputs ? *inputs : kNone,
                                                    slot.values, slot.count);
      sink_->Post({topic_, std::move(payload), publish::Delivery::Sample, false});
      lock.lock();
      ++head_;
    }
    posted_.notify_all();
    // Tested only after the drain, so Stop loses no queued sample.
    if (stopping_) return;
  }
}

}  // namespace velnoris
