#pragma once
// The outbox's durable messages (alarms, records, the status) between Post and the broker's
// acknowledgement: in order, a bounded number in memory and the rest in the spool file, each
// sent on a connection and sent again on the next one when the broker did not acknowledge it.
// Used by the outbox's thread alone.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "publish/outbox.h"
#include "publish/spool.h"

namespace velnoris::publish {

class DurableQueue {
 public:
  // Told (cp1252) when a message could not be kept; the message is counted in Dropped().
  using ProblemSink = std::function<void(const std::string&)>;
  // memoryBound: messages held in memory; spoolFile empty: none, the bound drops the rest.
  DurableQueue(size_t memoryBound, const std::string& spoolFile, ProblemSink problem);

  // Takes over what an earlier run left in the spool file: it goes first.
  void Open();
  void Hold(Message&& message);
  // The final status: after everything else, and never kept for a later run.
  void HoldLast(Message&& message);
  // Hands the messages not yet sent on this connection to `send`, in order, while fewer than
  // `window` wait for their acknowledgement; `send` gives the packet id, 0 to stop there, or
  // kRefused for a message no broker would take (it is dropped, counted and told, so that it
  // does not hold up those behind it).
  static constexpr int kRefused = -1;
  void Send(size_t window, const std::function<int(const Message&)>& send);
  // True when the packet was one of these messages: it is delivered and leaves the queue.
  bool Acknowledged(int packetId);
  // Nothing sent on the lost connection counts as sent any more.
  void ConnectionLost();
  // Puts what is left in the spool file for a later run, in order; the queue is empty after.
  void KeepForLater();

  size_t Waiting() const;  // in memory and in the spool file
  size_t InFlight() const { return inFlight_; }
  uint64_t Dropped() const { return dropped_; }
  bool Empty() const { return Waiting() == 0; }

 private:
  struct Pending {
    Message message;
    uint64_t spoolSequence = 0;  // 0: never in the spool file
    int packetId = 0;            // 0: not sent on the current connection
    bool last = false;
  };
  void Insert(Pending&& pending);
  void Refill();
  void Drop(uint64_t count, const std::string& text);

  const size_t memoryBound_;
  ProblemSink problem_;
  std::optional<Spool> spool_;
  std::deque<Pending> held_;
  size_t inFlight_ = 0;
  uint64_t dropped_ = 0;
};

}  // namespace velnoris::publish
