/*
 * Joins the engine's MessageSink to a publish::Outbox. Engine calls are forwarded to the outbox,
 * whose callbacks arrive on its own thread; the problem text, its number and the status message
 * are shared between the two sides under mutex_.
 */
#include "engine/outbox_sink.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace velnoris {
namespace {

constexpr std::chrono::milliseconds kStopDeadline{2000};

class OutboxSink final : public MessageSink, public publish::OutboxListener {
 public:
  // The members the callbacks use are built before outbox_ receives `this`.
  OutboxSink(publish::SessionSettings session, publish::OutboxLimits limits)
      : outbox_(std::move(session), std::move(limits), this) {}

  bool Post(publish::Message&& message) override { return outbox_.Post(std::move(message)); }
  void Stop(publish::Message&& finalStatus) override {
    {
      std::lock_guard lock(mutex_);
      status_.reset();  // no "online" after the final "offline"
    }
    // Called with mutex_ released, since a callback during the stop may need it.
    outbox_.Stop(kStopDeadline, std::move(finalStatus));
  }
  publish::OutboxStats Stats() const override { return outbox_.Stats(); }
  void SetStatusOnConnect(publish::Message message) override {
    std::lock_guard lock(mutex_);
    status_ = std::move(message);
  }
  std::string Problem(uint64_t* sequence) const override {
    std::lock_guard lock(mutex_);
    if (sequence != nullptr) *sequence = sequence_;
    return problem_;
  }

  // OutboxListener, on the outbox's thread.
  void Problem(const std::string& text) override {
    std::lock_guard lock(mutex_);
    problem_ = text;
    ++sequence_;
  }
  void Connected() override {
    std::optional<publish::Message> status;
    {
      std::lock_guard lock(mutex_);
      // Clearing a problem counts as a change too: one problem gives 1, the reconnection 2 with
      // empty text; a trouble-free first connection stays at 0.
      if (!problem_.empty()) ++sequence_;
      problem_.clear();
      // Copied, not moved, so the next reconnection can send it again.
      status = status_;
    }
    if (status) outbox_.Post(std::move(*status));
  }

 private:
  mutable std::mutex mutex_;
  std::string problem_;
  uint64_t sequence_ = 0;
  std::optional<publish::Message> status_;
  publish::Outbox outbox_;  // last: it stops (and calls the listener for the last time) first
};

}  // namespace

std::unique_ptr<MessageSink> MakeOutboxSink(publish::SessionSettings session, publish::OutboxLimits limits) {
  return std::make_unique<OutboxSink>(std::move(session), std::move(limits));
}

}  // namespace velnoris
