/*
 * Keeps durable messages in order until the broker acknowledges them, with the oldest in memory
 * and the overflow in an optional spool file. A message enters through Hold, gets a packet id in
 * Send and leaves in Acknowledged, which then tops memory up from the file. Losing the connection
 * clears the packet ids, so the next Send starts again from the front. Open comes first, to put an
 * earlier run's messages ahead of new ones, and KeepForLater comes last.
 */
#include "publish/durable_queue.h"

#include <algorithm>
#include <vector>

#include "common/cp1252.h"

namespace velnoris::publish {

DurableQueue::DurableQueue(size_t memoryBound, const std::string& spoolFile, ProblemSink problem)
    : memoryBound_(memoryBound), problem_(std::move(problem)) {
  if (!spoolFile.empty()) spool_.emplace(spoolFile);
}

// A count of 0 reports a problem without counting a lost message, as Open does.
void DurableQueue::Drop(uint64_t count, const std::string& text) {
  dropped_ += count;
  if (problem_) problem_(text);
}

void DurableQueue::Open() {
  if (!spool_) return;
  std::string problem;
  if (!spool_->Open(problem)) Drop(0, problem);
  Refill();
}

// The final status stays behind everything.
void DurableQueue::Insert(Pending&& pending) {
  auto at = held_.end();
  if (!held_.empty() && held_.back().last) --at;
  held_.insert(at, std::move(pending));
}

void DurableQueue::Hold(Message&& message) {
  // Room in memory is not enough to hold a message there. With a bound of 2, A and B in memory and
  // C in the file, a Send that drops A as refused and gets 0 for B returns before Refill. A new D
  // then finds room, but would overtake C.
  const bool full = held_.size() >= memoryBound_;
  // Once one message is in the file, the later ones follow it there: the order holds.
  if (spool_ && (full || spool_->Waiting() > 0)) {
    std::string problem;
    if (!spool_->Append(message, problem)) {
      Drop(1, "Un message d'alarme ou d'enregistrement n'a pas pu \xEAtre gard\xE9 pour le "
              "broker : " + problem);
    }
    return;
  }
  if (full) {
    Drop(1, "Trop de messages d'alarme ou d'enregistrement attendent le broker (" +
                std::to_string(memoryBound_) + ") ; les suivants sont perdus.");
    return;
  }
  Insert(Pending{std::move(message), 0, 0, false});
}

// Ignores the memory bound, so the final status gets in even when the queue is full.
void DurableQueue::HoldLast(Message&& message) {
  held_.push_back(Pending{std::move(message), 0, 0, true});
}

void DurableQueue::Refill() {
  if (!spool_) return;
  while (held_.size() < memoryBound_ && spool_->Waiting() > 0) {
    std::string problem;
    std::optional<SpooledMessage> taken = spool_->Take(problem);
    if (!taken) {
      // A failed Take costs one message, and the loop goes on to the next; it ends only if that
      // Take also lowered Waiting().
      Drop(1, problem);
      continue;
    }
    Insert(Pending{std::move(taken->message), taken->sequence, 0, false});
  }
}

void DurableQueue::Send(size_t window, const std::function<int(const Message&)>& send) {
  for (auto at = held_.begin(); at != held_.end() && inFlight_ < window;) {
    if (at->packetId != 0) {
      ++at;
      continue;
    }
    const int packetId = send(at->message);
    if (packetId == kRefused) {
      if (at->spoolSequence != 0) spool_->Delivered(at->spoolSequence);
      Drop(1, "Le broker ne peut pas recevoir un message sur le sujet \"" +
                  Utf8ToCp1252(at->message.topic) +
                  "\" (sujet invalide ou message trop grand) ; il est abandonn\xE9.");
      at = held_.erase(at);
      continue;
    }
    // Stops here instead of trying the next message, which would otherwise overtake this one.
    if (packetId <= 0) return;
    at->packetId = packetId;
    ++inFlight_;
    ++at;
  }
  // Refilling waits until the loop is over, because inserting into the deque would invalidate the
  // iterator.
  Refill();
}

bool DurableQueue::Acknowledged(int packetId) {
  const auto found = std::find_if(held_.begin(), held_.end(),
                                  [&](const Pending& p) { return p.packetId == packetId; });
  // Unsent messages carry packet id 0, so a search for 0 could find one; the test on packetId
  // keeps it in the queue.
  if (packetId <= 0 || found == held_.end()) return false;
  if (found->spoolSequence != 0) spool_->Delivered(found->spoolSequence);
  held_.erase(found);
  --inFlight_;
  Refill();
  return true;
}

void DurableQueue::ConnectionLost() {
  // The order in held_ is untouched, and a message whose acknowledgement was lost may reach the
  // broker twice.
  for (Pending& pending : held_) pending.packetId = 0;
  inFlight_ = 0;
}

void DurableQueue::KeepForLater() {
  if (!spool_) {
    const auto lost = static_cast<uint64_t>(
        std::count_if(held_.begin(), held_.end(), [](const Pending& p) { return !p.last; }));
    held_.clear();
    inFlight_ = 0;
    if (lost > 0) {
      Drop(lost, std::to_string(lost) + " message(s) d'alarme ou d'enregistrement n'ont pas pu "
                 "\xEAtre remis au broker avant l'arr\xEAt.");
    }
    return;
  }
  // Messages sent but not acknowledged are included. They are called older because Hold sends
  // newcomers to the file while others wait there, so memory precedes the file.
  std::vector<Message> older;
  for (Pending& pending : held_) {
    if (!pending.last) older.push_back(std::move(pending.message));
  }
  held_.clear();
  inFlight_ = 0;
  std::string problem;
  if (!spool_->Keep(older, problem)) Drop(older.size(), problem);
}

size_t DurableQueue::Waiting() const {
  return held_.size() + (spool_ ? spool_->Waiting() : 0);
}

}  // namespace velnoris::publish
