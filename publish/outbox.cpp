#include "publish/outbox.h"

#include <sys/eventfd.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "publish/connection_trouble.h"
#include "publish/session.h"
#include "publish/durable_queue.h"

namespace velnoris::publish {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// QoS 1 messages sent and not yet acknowledged at one time.
constexpr size_t kInFlightWindow = 20;
// The longest sleep: the connection's keep-alive is looked after at least this often.
constexpr int kLongestWaitMs = 1000;
// While samples come in, the thread collects them this often instead of being woken for each
// one: a wake-up is a system call that the capture's tick would pay.
constexpr int kSamplePickupMs = 10;
// No sample for this long: the stream has stopped, the thread sleeps until it is woken.
constexpr milliseconds kStreamPause{1000};

int MsUntil(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  const auto ms = std::chrono::duration_cast<milliseconds>(when - now).count() + 1;
  return static_cast<int>(std::min<long long>(ms, kLongestWaitMs));
}

}  // namespace

class OutboxWorker {
 public:
  OutboxWorker(SessionSettings settings, OutboxLimits limits, OutboxListener* listener);
  ~OutboxWorker();
  bool Post(Message&& message);
  void Stop(milliseconds deadline, Message finalStatus);
  OutboxStats Stats() const;

 private:
  void Run();
  void Wake();
  bool Wait(int timeoutMs);
  void TakeInbox(bool woken);
  void StartSession(Clock::time_point now);
  void FollowSession(Clock::time_point now);
  void SessionEnded(Clock::time_point now);
  void Send();
  int SleepFor(int timeoutMs, Clock::time_point now);
  void Report(Trouble kind, const std::string& text);
  void Publish();

  const SessionSettings settings_;
  const OutboxLimits limits_;
  OutboxListener* const listener_;

  // Shared with Post: held only to move messages in and out, never during a network call.
  std::mutex inboxMutex_;
  std::vector<Message> inbox_;
  size_t inboxSamples_ = 0;
  bool stopAsked_ = false;
  Message finalStatus_;
  Clock::time_point stopBy_{};

  int wakeFd_ = -1;
  std::atomic<bool> wakePending_{false};
  std::atomic<bool> wakeWanted_{true};  // the thread sleeps long: Post must wake it
  std::atomic<bool> connected_{false};
  std::atomic<uint64_t> sent_{0}, droppedSamples_{0}, droppedDurable_{0}, durableWaiting_{0};
  std::atomic<uint64_t> attempts_{0}, inFlightNow_{0}, droppedKept_{0};
  mutable std::mutex problemMutex_;
  std::string lastProblem_;

  // The worker thread's own.
  std::vector<Message> batch_;
  DurableQueue durable_;
  std::unique_ptr<Session> session_;
  Clock::time_point sessionStarted_{};
  Clock::time_point nextAttempt_{};
  Clock::time_point lastSample_{};
  RetryDelay delay_;
  TroubleReports reports_;
  bool stopping_ = false;
  std::thread thread_;
};

OutboxWorker::OutboxWorker(SessionSettings settings, OutboxLimits limits,
                           OutboxListener* listener)
    : settings_(std::move(settings)),
      limits_(std::move(limits)),
      listener_(listener),
      durable_(limits_.durable, limits_.spoolFile,
               [this](const std::string& text) { Report(Trouble::Keeping, text); }) {
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Room for a full load of samples and some durable ones: Post does not allocate normally.
  inbox_.reserve(limits_.samples + 64);
  batch_.reserve(limits_.samples + 64);
  thread_ = std::thread([this] { Run(); });
}

OutboxWorker::~OutboxWorker() {
  if (thread_.joinable()) Stop(milliseconds(2000), Message{});
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void OutboxWorker::Wake() {
  if (wakePending_.exchange(true)) return;  // the worker has a wake-up coming already
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

bool OutboxWorker::Post(Message&& message) {
  const bool sample = message.delivery == Delivery::Sample;
  if (sample && !connected_.load(std::memory_order_relaxed)) {
    droppedSamples_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  {
    std::lock_guard lock(inboxMutex_);
    if (stopAsked_ || (sample && inboxSamples_ >= limits_.samples)) {
      if (sample) droppedSamples_.fetch_add(1, std::memory_order_relaxed);
      else droppedDurable_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    if (sample) ++inboxSamples_;
    inbox_.push_back(std::move(message));
  }
  // Samples are collected every few milliseconds while they flow; durable ones go at once.
  if (!sample || wakeWanted_.load()) Wake();
  return true;
}

void OutboxWorker::Stop(milliseconds deadline, Message finalStatus) {
  {
    std::lock_guard lock(inboxMutex_);
    if (stopAsked_) return;
    stopAsked_ = true;
    finalStatus_ = std::move(finalStatus);
    stopBy_ = Clock::now() + deadline;
  }
  wakePending_.store(false);
  Wake();
  if (thread_.joinable()) thread_.join();
}

OutboxStats OutboxWorker::Stats() const {
  OutboxStats stats;
  stats.sent = sent_.load();
  stats.droppedSamples = droppedSamples_.load();
  stats.droppedDurable = droppedDurable_.load() + droppedKept_.load();
  stats.durableWaiting = durableWaiting_.load();
  stats.connectionAttempts = attempts_.load();
  stats.durableInFlight = inFlightNow_.load();
  stats.connected = connected_.load();
  std::lock_guard lock(problemMutex_);
  stats.lastProblem = lastProblem_;
  return stats;
}

void OutboxWorker::Report(Trouble kind, const std::string& text) {
  if (text.empty()) return;
  {
    std::lock_guard lock(problemMutex_);
    lastProblem_ = text;
  }
  if (reports_.ShouldReport(kind) && listener_ != nullptr) listener_->Problem(text);
}

bool OutboxWorker::Wait(int timeoutMs) {
  pollfd fd{wakeFd_, POLLIN, 0};
  return ::poll(&fd, 1, timeoutMs) == 1 && (fd.revents & POLLIN) != 0;
}

void OutboxWorker::TakeInbox(bool woken) {
  if (woken) {
    uint64_t drained = 0;
    [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &drained, sizeof drained);
    wakePending_.store(false);  // before the inbox is read: a later Post wakes the worker again
  }
  {
    std::lock_guard lock(inboxMutex_);
    batch_.swap(inbox_);
    inboxSamples_ = 0;
    if (stopAsked_ && !stopping_) {
      stopping_ = true;
      if (!finalStatus_.topic.empty()) durable_.HoldLast(std::move(finalStatus_));
    }
  }
  const bool open = session_ && session_->Current() == Session::State::Connected;
  if (std::any_of(batch_.begin(), batch_.end(),
                  [](const Message& m) { return m.delivery == Delivery::Sample; })) {
    lastSample_ = Clock::now();
  }
  for (Message& message : batch_) {
    if (message.delivery == Delivery::Durable) {
      durable_.Hold(std::move(message));
    } else if (open && session_->Backlogged()) {
      droppedSamples_.fetch_add(1, std::memory_order_relaxed);
      Report(Trouble::Slow, "Le broker " + BrokerAddressText(settings_.broker) +
                                " ne suit pas le rythme : des \xE9" "chantillons sont abandonn\xE9s.");
    } else if (open && session_->Publish(message, 0) >= 0) {
      sent_.fetch_add(1, std::memory_order_relaxed);
    } else {
      // The connection is gone or the network is behind: a sample that cannot go now is of
      // no use later.
      droppedSamples_.fetch_add(1, std::memory_order_relaxed);
    }
  }
  batch_.clear();
}

void OutboxWorker::StartSession(Clock::time_point now) {
  SessionFailure failure;
  attempts_.fetch_add(1);
  session_ = Session::Start(settings_, failure);
  sessionStarted_ = now;
  if (!session_) {
    Report(failure.kind, failure.text);
    nextAttempt_ = now + delay_.Next();
  }
}

void OutboxWorker::SessionEnded(Clock::time_point now) {
  const SessionFailure failure = session_->Failure();
  session_.reset();
  connected_.store(false);
  durable_.ConnectionLost();  // sent again on the next connection
  if (!stopping_) Report(failure.kind, failure.text);
  nextAttempt_ = now + delay_.Next();
}

void OutboxWorker::FollowSession(Clock::time_point now) {
  if (!session_) return;
  if (session_->Current() == Session::State::Connected && !connected_.load()) {
    connected_.store(true);
    delay_.Succeeded();
    reports_.Succeeded();
    {
      std::lock_guard lock(problemMutex_);
      lastProblem_.clear();
    }
    if (listener_ != nullptr) listener_->Connected();
  }
  for (const int packetId : session_->TakeAcknowledged()) {
    if (durable_.Acknowledged(packetId)) sent_.fetch_add(1, std::memory_order_relaxed);
  }
  if (session_->Current() == Session::State::Connecting && now - sessionStarted_ > limits_.connectTimeout) {
    session_.reset();
    Report(Trouble::Slow, "Le broker " + BrokerAddressText(settings_.broker) +
                              " ne r\xE9pond pas (d\xE9lai de connexion d\xE9pass\xE9).");
    nextAttempt_ = now + delay_.Next();
    return;
  }
  if (session_->Current() == Session::State::Ended) SessionEnded(now);
}

void OutboxWorker::Send() {
  if (!session_ || session_->Current() != Session::State::Connected) return;
  durable_.Send(kInFlightWindow, [this](const Message& message) {
    const int packetId = session_->Publish(message, 1);
    if (packetId == Session::kNever) return DurableQueue::kRefused;
    return std::max(packetId, 0);
  });
}

int OutboxWorker::SleepFor(int timeoutMs, Clock::time_point now) {
  const bool streaming = connected_.load() && now - lastSample_ < kStreamPause;
  if (streaming) {
    wakeWanted_.store(false);
    return std::min(timeoutMs, kSamplePickupMs);
  }
  wakeWanted_.store(true);
  // A Post that came before the store above saw no need to wake the thread: look once more.
  std::lock_guard lock(inboxMutex_);
  return inbox_.empty() ? timeoutMs : 0;
}

void OutboxWorker::Publish() {
  durableWaiting_.store(durable_.Waiting());
  inFlightNow_.store(durable_.InFlight());
  droppedKept_.store(durable_.Dropped());
}

void OutboxWorker::Run() {
  durable_.Open();
  nextAttempt_ = Clock::now();
  for (;;) {
    Clock::time_point now = Clock::now();
    if (!session_ && !stopping_ && now >= nextAttempt_) StartSession(now);
    int timeoutMs = session_ ? kLongestWaitMs : MsUntil(nextAttempt_, now);
    if (session_ && session_->Current() == Session::State::Connecting) {
      timeoutMs = std::min(timeoutMs, MsUntil(sessionStarted_ + limits_.connectTimeout, now));
    }
    if (stopping_) timeoutMs = std::min(timeoutMs, std::max(MsUntil(stopBy_, now), 1));
    timeoutMs = SleepFor(timeoutMs, now);
    const bool woken = session_ ? session_->Pump(timeoutMs, wakeFd_) : Wait(timeoutMs);
    TakeInbox(woken);
    now = Clock::now();
    FollowSession(now);
    Send();
    Publish();
    if (stopping_) {
      const bool connecting = session_ && session_->Current() == Session::State::Connecting;
      const bool done = durable_.Empty() || (!session_ && !connecting);
      if (done || now >= stopBy_) break;
    }
  }
  if (session_) {
    const int left = std::max(MsUntil(stopBy_, Clock::now()), 200);
    session_->Disconnect(std::min(left, 500));
    session_.reset();
  }
  connected_.store(false);
  // What did not reach the broker waits in the spool file for the next run, in its order.
  durable_.KeepForLater();
  Publish();
}

Outbox::Outbox(SessionSettings settings, OutboxLimits limits, OutboxListener* listener)
    : worker_(std::make_unique<OutboxWorker>(std::move(settings), std::move(limits), listener)) {}

Outbox::~Outbox() = default;

bool Outbox::Post(Message&& message) { return worker_->Post(std::move(message)); }

void Outbox::Stop(std::chrono::milliseconds deadline, Message finalStatus) {
  worker_->Stop(deadline, std::move(finalStatus));
}

OutboxStats Outbox::Stats() const { return worker_->Stats(); }

}  // namespace velnoris::publish
