#include "publish/outbox.h"

#include <sys/eventfd.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "publish/connection_trouble.h"
#include "publish/session.h"
#include "publish/spool.h"

namespace velnoris::publish {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// QoS 1 messages sent and not yet acknowledged at one time.
constexpr size_t kInFlightWindow = 20;
// A connection that has not been accepted by then is given up, and tried again later.
constexpr milliseconds kConnectTimeout{10000};
// The longest sleep: the connection's keep-alive is looked after at least this often.
constexpr int kLongestWaitMs = 1000;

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
  struct Pending {
    Message message;
    uint64_t spoolSequence = 0;  // 0: never in the spool file
    int packetId = 0;            // 0: not sent on the current connection
    bool finalStatus = false;
  };

  void Run();
  void Wake();
  void Wait(int timeoutMs);
  void TakeInbox();
  void Hold(Message&& message);
  void Refill();
  void StartSession(Clock::time_point now);
  void FollowSession(Clock::time_point now);
  void SessionEnded(Clock::time_point now);
  void Send();
  void Acknowledged(int packetId);
  bool Drained() const;
  void KeepForLater();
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
  std::atomic<bool> connected_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<uint64_t> sent_{0}, droppedSamples_{0}, droppedDurable_{0}, durableWaiting_{0};
  std::atomic<uint64_t> attempts_{0};
  mutable std::mutex problemMutex_;
  std::string lastProblem_;

  // The worker thread's own.
  std::vector<Message> batch_;
  std::deque<Pending> durable_;
  size_t inFlight_ = 0;
  std::optional<Spool> spool_;
  std::unique_ptr<Session> session_;
  Clock::time_point sessionStarted_{};
  Clock::time_point nextAttempt_{};
  RetryDelay delay_;
  TroubleReports reports_;
  bool stopping_ = false;
  std::thread thread_;
};

OutboxWorker::OutboxWorker(SessionSettings settings, OutboxLimits limits,
                           OutboxListener* listener)
    : settings_(std::move(settings)), limits_(std::move(limits)), listener_(listener) {
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Room for a full load of samples and some durable ones: Post does not allocate normally.
  inbox_.reserve(limits_.samples + 64);
  batch_.reserve(limits_.samples + 64);
  if (!limits_.spoolFile.empty()) spool_.emplace(limits_.spoolFile);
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
  Wake();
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
  stats.droppedDurable = droppedDurable_.load();
  stats.durableWaiting = durableWaiting_.load();
  stats.connectionAttempts = attempts_.load();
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

void OutboxWorker::Wait(int timeoutMs) {
  pollfd fd{wakeFd_, POLLIN, 0};
  ::poll(&fd, 1, timeoutMs);
}

void OutboxWorker::TakeInbox() {
  uint64_t drained = 0;
  [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &drained, sizeof drained);
  wakePending_.store(false);  // before the inbox is read: a later Post wakes the worker again
  {
    std::lock_guard lock(inboxMutex_);
    batch_.swap(inbox_);
    inboxSamples_ = 0;
    if (stopAsked_ && !stopping_) {
      stopping_ = true;
      if (!finalStatus_.topic.empty()) {
        durable_.push_back(Pending{std::move(finalStatus_), 0, 0, true});
      }
    }
  }
  const bool open = session_ && session_->Current() == Session::State::Connected;
  for (Message& message : batch_) {
    if (message.delivery == Delivery::Durable) {
      Hold(std::move(message));
    } else if (open && !session_->Backlogged() && session_->Publish(message, 0) >= 0) {
      sent_.fetch_add(1, std::memory_order_relaxed);
    } else {
      // The connection is gone or the network is behind: a sample that cannot go now is of
      // no use later.
      droppedSamples_.fetch_add(1, std::memory_order_relaxed);
    }
  }
  batch_.clear();
}

void OutboxWorker::Hold(Message&& message) {
  const bool full = durable_.size() >= limits_.durable;
  if (spool_ && (full || spool_->Waiting() > 0)) {
    std::string problem;
    if (spool_->Append(message, problem)) return;
    droppedDurable_.fetch_add(1, std::memory_order_relaxed);
    Report(Trouble::Keeping, "Un message d'alarme ou d'enregistrement n'a pas pu \xEAtre gard\xE9 "
                             "pour le broker : " + problem);
    return;
  }
  if (full) {
    droppedDurable_.fetch_add(1, std::memory_order_relaxed);
    Report(Trouble::Keeping, "Trop de messages d'alarme ou d'enregistrement attendent le broker (" +
                                 std::to_string(limits_.durable) + ") ; les suivants sont perdus.");
    return;
  }
  // The final status always goes last.
  auto at = durable_.end();
  if (!durable_.empty() && durable_.back().finalStatus) --at;
  durable_.insert(at, Pending{std::move(message), 0, 0, false});
}

void OutboxWorker::Refill() {
  if (!spool_) return;
  while (durable_.size() < limits_.durable && spool_->Waiting() > 0) {
    std::string problem;
    std::optional<SpooledMessage> taken = spool_->Take(problem);
    if (!taken) {
      droppedDurable_.fetch_add(1, std::memory_order_relaxed);
      Report(Trouble::Keeping, problem);
      continue;
    }
    auto at = durable_.end();
    if (!durable_.empty() && durable_.back().finalStatus) --at;
    durable_.insert(at, Pending{std::move(taken->message), taken->sequence, 0, false});
  }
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
  for (Pending& pending : durable_) pending.packetId = 0;  // sent again on the next connection
  inFlight_ = 0;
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
  for (const int packetId : session_->TakeAcknowledged()) Acknowledged(packetId);
  if (session_->Current() == Session::State::Connecting && now - sessionStarted_ > kConnectTimeout) {
    session_.reset();
    Report(Trouble::Slow, "Le broker " + BrokerAddressText(settings_.broker) +
                              " ne r\xE9pond pas (d\xE9lai de connexion d\xE9pass\xE9).");
    nextAttempt_ = now + delay_.Next();
    return;
  }
  if (session_->Current() == Session::State::Ended) SessionEnded(now);
}

void OutboxWorker::Acknowledged(int packetId) {
  const auto found = std::find_if(durable_.begin(), durable_.end(), [&](const Pending& p) {
    return p.packetId == packetId;
  });
  if (found == durable_.end()) return;  // a sample's, or one of an earlier connection
  if (found->spoolSequence != 0) spool_->Delivered(found->spoolSequence);
  durable_.erase(found);
  --inFlight_;
  sent_.fetch_add(1, std::memory_order_relaxed);
}

void OutboxWorker::Send() {
  if (!session_ || session_->Current() != Session::State::Connected) return;
  for (Pending& pending : durable_) {
    if (inFlight_ >= kInFlightWindow) break;
    if (pending.packetId != 0) continue;
    const int packetId = session_->Publish(pending.message, 1);
    if (packetId <= 0) break;
    pending.packetId = packetId;
    ++inFlight_;
  }
}

bool OutboxWorker::Drained() const {
  return durable_.empty() && (!spool_ || spool_->Waiting() == 0);
}

// What did not reach the broker before the stop waits in the spool file for the next run,
// in its order (the final status excepted: the broker has the will for that).
void OutboxWorker::KeepForLater() {
  if (!spool_) return;
  std::vector<Message> older;
  for (Pending& pending : durable_) {
    if (!pending.finalStatus) older.push_back(std::move(pending.message));
  }
  durable_.clear();
  std::string problem;
  if (!spool_->Keep(older, problem)) {
    droppedDurable_.fetch_add(older.size(), std::memory_order_relaxed);
    Report(Trouble::Keeping, problem);
  }
}

void OutboxWorker::Publish() {
  const size_t spooled = spool_ ? spool_->Waiting() : 0;
  durableWaiting_.store(durable_.size() + spooled);
}

void OutboxWorker::Run() {
  if (spool_) {
    std::string problem;
    if (!spool_->Open(problem)) Report(Trouble::Keeping, problem);
    Refill();
  }
  nextAttempt_ = Clock::now();
  for (;;) {
    Clock::time_point now = Clock::now();
    if (!session_ && !stopping_ && now >= nextAttempt_) StartSession(now);
    int timeoutMs = session_ ? kLongestWaitMs : MsUntil(nextAttempt_, now);
    if (stopping_) timeoutMs = std::min(timeoutMs, std::max(MsUntil(stopBy_, now), 1));
    if (session_) session_->Pump(timeoutMs, wakeFd_);
    else Wait(timeoutMs);
    TakeInbox();
    now = Clock::now();
    FollowSession(now);
    Refill();
    Send();
    Publish();
    if (stopping_) {
      const bool connecting = session_ && session_->Current() == Session::State::Connecting;
      const bool done = Drained() || (!session_ && !connecting);
      if (done || now >= stopBy_) break;
    }
  }
  if (session_) {
    const int left = std::max(MsUntil(stopBy_, Clock::now()), 200);
    session_->Disconnect(std::min(left, 500));
    session_.reset();
  }
  connected_.store(false);
  KeepForLater();
  Publish();
  stopped_.store(true);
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
