#include "host/helper_link/shared_channel.h"

#include <linux/futex.h>
#include <poll.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/helper_link/monotonic_clock.h"

namespace velnoris::isolation {
namespace {

// How long a side spins before it sleeps, when the other is known to be quick: a reply of a
// helper that was awake, or the next request of a host that calls in a tight loop, comes in a
// few microseconds; a sleeping side costs tens to wake.
constexpr uint64_t kHostSpinNs = 50'000;
constexpr uint64_t kHelperSpinNs = 50'000;
// After a spin that ended without the reply, the host sleeps at once for this many requests: a
// helper that is slow for a while (a long entry) costs one spin, not one per call. A fresh
// helper, whose every entry runs for the first time, starts that way.
constexpr int kRequestsWithoutSpinAfterMiss = 8;
// The helper spins for the next request only when the last one came this soon after the reply
// before it: at capture intervals of a millisecond and more it sleeps at once.
constexpr uint64_t kHelperSpinWindowNs = 50'000;
// A sleeping helper looks at its socket this often (it is woken early when the host's end
// closes with the program's death, by the signal that follows it).
constexpr uint64_t kHelperSleepNs = 1'000'000'000;

// Spinning only pays while the other side runs at the same time, on another processor: not
// in a process held to one processor (the helper inherits the program's set).
bool SpinningPays() {
  static const bool pays = [] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return sysconf(_SC_NPROCESSORS_ONLN) > 1;
    return CPU_COUNT(&allowed) > 1;
  }();
  return pays;
}

inline void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

uint32_t* Word(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

// Sleeps while `word` holds `expected`, at most timeoutNs; a wake-up, a change of the word, a
// signal and the timeout all return.
void FutexWait(std::atomic<uint32_t>& word, uint32_t expected, uint64_t timeoutNs) {
  timespec timeout{static_cast<time_t>(timeoutNs / 1'000'000'000u), static_cast<long>(timeoutNs % 1'000'000'000u)};
  syscall(SYS_futex, Word(word), FUTEX_WAIT, expected, &timeout, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& word) { syscall(SYS_futex, Word(word), FUTEX_WAKE, 1, nullptr, nullptr, 0); }

// Spins until done() or budgetNs have passed; the clock is read every few rounds only.
template <typename Done>
bool SpinUntil(uint64_t budgetNs, Done done) {
  const uint64_t until = MonotonicNs() + budgetNs;
  for (;;) {
    for (int i = 0; i < 16; ++i) {
      if (done()) return true;
      CpuPause();
    }
    if (MonotonicNs() >= until) return done();
  }
}

// True once the host's end of `socket` has closed. Anything else that arrives on it while the
// helper waits for a request is stray and dropped.
bool HostGone(int socket) {
  pollfd watched{socket, POLLIN, 0};
  int ready;
  do {
    ready = poll(&watched, 1, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return true;
  if (ready == 0) return false;
  if (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  static Packet stray;
  return ReceivePacket(socket, stray) == 0;
}

}  // namespace

// --- the host ----------------------------------------------------------------------------------

HostChannel::HostChannel(ChannelBlock* block) : block_(block), skipSpins_(kRequestsWithoutSpinAfterMiss) {}

void HostChannel::Post(const PacketHeader& request) {
  block_->requestHeader = request;
  block_->postedNs.store(MonotonicNs(), std::memory_order_relaxed);
  block_->request.store(++posted_, std::memory_order_seq_cst);
  const bool awake = block_->helperAsleep.load(std::memory_order_seq_cst) == 0;
  if (!awake) FutexWake(block_->request);
  // The module finalisation of a Close is never quick.
  spin_ = awake && request.kind == PacketKind::Call && skipSpins_ == 0 && SpinningPays();
  if (skipSpins_ > 0) --skipSpins_;
}

bool HostChannel::Replied() const { return block_->replied.load(std::memory_order_acquire) == posted_; }

HostChannel::Event HostChannel::Wait(uint64_t timeoutNs) {
  // The helper bumps `signal` before it sets `replied`: a reply seen, its signal is seen too.
  auto replied = [this] {
    if (!Replied()) return false;
    seenSignal_ = block_->signal.load(std::memory_order_acquire);
    return true;
  };
  auto signalled = [this] { return block_->signal.load(std::memory_order_acquire) != seenSignal_; };
  if (spin_) {
    spin_ = false;  // once per request
    if (!SpinUntil(std::min(kHostSpinNs, timeoutNs), [&] { return Replied() || signalled(); }))
      skipSpins_ = kRequestsWithoutSpinAfterMiss;
  }
  if (replied()) return Event::Replied;
  uint32_t signal = block_->signal.load(std::memory_order_acquire);
  if (signal == seenSignal_) {
    block_->hostAsleep.store(1, std::memory_order_seq_cst);
    if (block_->signal.load(std::memory_order_seq_cst) == signal && !Replied())
      FutexWait(block_->signal, signal, timeoutNs);
    block_->hostAsleep.store(0, std::memory_order_relaxed);
    if (replied()) return Event::Replied;
    signal = block_->signal.load(std::memory_order_acquire);
    if (signal == seenSignal_) return Event::TimedOut;
  }
  seenSignal_ = signal;
  return Event::Signalled;
}

bool HostChannel::TakeReply(Packet& reply) const {
  // The helper's memory is not trusted: each field is read once, then checked.
  std::memcpy(&reply.header, &block_->reply.header, sizeof reply.header);
  switch (reply.header.kind) {
    case PacketKind::Returned:
    case PacketKind::Failed:
    case PacketKind::Fatal:
    case PacketKind::Closed: break;
    default: return false;
  }
  if (reply.header.textLength > kMaxPacketText) return false;
  std::memcpy(reply.text, block_->reply.text, reply.header.textLength);
  return true;
}

// --- the helper --------------------------------------------------------------------------------

bool HelperChannel::AwaitRequest(int socket, PacketHeader& request) {
  auto arrived = [this] { return block_->request.load(std::memory_order_acquire) != seen_; };
  if (spin_) SpinUntil(kHelperSpinNs, arrived);
  while (!arrived()) {
    block_->helperAsleep.store(1, std::memory_order_seq_cst);
    if (!arrived()) FutexWait(block_->request, seen_, kHelperSleepNs);
    block_->helperAsleep.store(0, std::memory_order_relaxed);
    if (!arrived() && HostGone(socket)) return false;
  }
  seen_ = block_->request.load(std::memory_order_acquire);
  request = block_->requestHeader;
  const uint64_t posted = block_->postedNs.load(std::memory_order_relaxed);
  spin_ = repliedNs_ != 0 && posted >= repliedNs_ && posted - repliedNs_ < kHelperSpinWindowNs && SpinningPays();
  return true;
}

void HelperChannel::Publish() {
  repliedNs_ = MonotonicNs();
  block_->signal.fetch_add(1, std::memory_order_seq_cst);
  block_->replied.store(seen_, std::memory_order_seq_cst);
  if (block_->hostAsleep.load(std::memory_order_seq_cst) != 0) FutexWake(block_->signal);
}

void HelperChannel::Signal() {
  block_->signal.fetch_add(1, std::memory_order_seq_cst);
  if (block_->hostAsleep.load(std::memory_order_seq_cst) != 0) FutexWake(block_->signal);
}

}  // namespace velnoris::isolation
