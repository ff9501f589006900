#pragma once
// Calls through the shared file: the host writes a request into it and counts it in `request`;
// the helper writes the reply and sets `replied` to that count. A side waiting for the other
// spins for a few tens of microseconds when the other is known to be quick, and sleeps on a
// futex in the shared file otherwise (a futex without FUTEX_PRIVATE_FLAG on a shared mapping
// works across processes); a side about to sleep says so first, so that the other makes the
// wake-up call only then. A wake-up through a futex costs a fraction of a socket's send, poll
// and receive.
//
// The socket stays for what is rare or has to survive the helper: loading, plug-in messages
// (announced on `signal` as well, so that a sleeping host looks at the socket), and the ends
// of either side (a helper that dies closes its end, the host's end closing tells the helper).
#include <atomic>
#include <cstdint>

#include "host/helper_link/isolation_protocol.h"

namespace velnoris::isolation {

struct ChannelBlock {
  // Written by the host.
  alignas(64) std::atomic<uint32_t> request;  // requests posted so far
  std::atomic<uint32_t> hostAsleep;           // the host sleeps, or is about to, on `signal`
  std::atomic<uint64_t> postedNs;             // when the last request was posted
  // Written by the helper.
  alignas(64) std::atomic<uint32_t> replied;  // the request whose reply is written
  std::atomic<uint32_t> signal;               // bumped by every reply and every message
  std::atomic<uint32_t> helperAsleep;         // the helper sleeps, or is about to, on `request`
  alignas(64) PacketHeader requestHeader;
  Packet reply;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);

// The host's side.
class HostChannel {
 public:
  explicit HostChannel(ChannelBlock* block);

  // Posts `request` (a Call or a Close), waking the helper when it sleeps.
  void Post(const PacketHeader& request);

  enum class Event { Replied, Signalled, TimedOut };
  // Waits at most timeoutNs for the reply to the posted request, or for a signal of the
  // helper that is not that reply (a message waits on the socket).
  Event Wait(uint64_t timeoutNs);
  // The reply to the posted request is written.
  bool Replied() const;
  // Copies the reply out of the shared file; false when what the helper wrote is no reply.
  bool TakeReply(Packet& reply) const;

 private:
  ChannelBlock* block_;
  uint32_t posted_ = 0;
  uint32_t seenSignal_ = 0;
  bool spin_ = false;  // the helper was awake when the request was posted
  int skipSpins_;       // requests left that sleep at once, after a spin in vain
};

// The helper's side.
class HelperChannel {
 public:
  explicit HelperChannel(ChannelBlock* block) : block_(block) {}

  // Waits for the next request and copies it into `request`; false once the host's end of
  // `socket` has closed.
  bool AwaitRequest(int socket, PacketHeader& request);
  // The reply, written where Reply() says, is ready: tell the host.
  void Publish();
  Packet& Reply() { return block_->reply; }
  // A message has been sent on the socket: a sleeping host must look at it.
  void Signal();

 private:
  ChannelBlock* block_;
  uint32_t seen_ = 0;
  uint64_t repliedNs_ = 0;
  bool spin_ = false;  // requests follow replies closely: wait for the next one spinning
};

}  // namespace velnoris::isolation
