#pragma once
// A real Mosquitto broker for one test, on a free loopback port, with a configuration file of
// the test's own in its own folder; and a subscriber that collects what the broker delivers.
// Every wait is capped: a broker that does not come, or a message that does not arrive, ends
// the wait, and the test's own checks then fail.
#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace velnoris::test_support {

inline constexpr const char* kMosquittoProgram = "/usr/sbin/mosquitto";
inline constexpr std::chrono::seconds kBrokerWaitCap{10};

// A port nobody listens on at the moment (the system's choice for a socket bound to port 0).
inline int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

inline bool PortAnswers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}

// Waits for `done` at most `cap`, looking every 10 ms; the result is `done`'s last answer.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds cap = kBrokerWaitCap) {
  const auto until = std::chrono::steady_clock::now() + cap;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class TestBroker {
 public:
  // `extra`: more configuration lines for the listener (TLS files, password file...).
  explicit TestBroker(std::string extra = "allow_anonymous true\n")
      : folder_("velnoris_broker"), port_(FreeLoopbackPort()), extra_(std::move(extra)) {}
  ~TestBroker() { Stop(); }
  TestBroker(const TestBroker&) = delete;
  TestBroker& operator=(const TestBroker&) = delete;

  // Replaces the listener's lines, for a broker whose files are made in its own folder.
  void Configure(std::string extra) { extra_ = std::move(extra); }
  int Port() const { return port_; }
  const TempFolder& Folder() const { return folder_; }
  std::string Address(const char* scheme = "mqtt", const char* host = "127.0.0.1") const {
    return std::string(scheme) + "://" + host + ":" + std::to_string(port_);
  }

  // False when the broker did not answer on its port in time.
  bool Start() {
    const std::string config = folder_.PathOf("mosquitto.conf");
    // Started as root, the broker would become the user "mosquitto", who cannot read the
    // test's folder. Persistence keeps a subscriber's session over a restart.
    WriteBytes(config, "user root\npersistence true\npersistence_location " + folder_.Path() +
                           "\nlog_dest file " + folder_.PathOf("broker.log") +
                           "\nlistener " + std::to_string(port_) + " 127.0.0.1\n" + extra_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(kMosquittoProgram, kMosquittoProgram, "-c", config.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return WaitUntil([this] { return PortAnswers(port_); });
  }

  // A broker that stops reading: it is there, and answers nothing.
  void Freeze() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
  }
  void Thaw() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
  }

  // The broker's end without a word (its sessions and retained messages are lost).
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // A clean end (the broker saves its sessions), waited for.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  TempFolder folder_;
  int port_;
  std::string extra_;
  pid_t pid_ = -1;
};

struct Received {
  std::string topic;
  std::string payload;
  bool retain = false;
};

// Subscribes (QoS 1) to `topic` with a session the broker keeps while it is away, so that
// durable messages published while it reconnects are queued for it, not lost to the test.
class TestSubscriber {
 public:
  TestSubscriber(int port, std::string topic, std::string clientId = "velnoris-test-subscriber")
      : topic_(std::move(topic)) {
    mosquitto_lib_init();
    client_ = mosquitto_new(clientId.c_str(), false, this);
    mosquitto_connect_callback_set(client_, [](mosquitto* m, void* self, int rc) {
      auto* me = static_cast<TestSubscriber*>(self);
      if (rc == 0) mosquitto_subscribe(m, nullptr, me->topic_.c_str(), 1);
    });
    mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
      auto* me = static_cast<TestSubscriber*>(self);
      std::lock_guard lock(me->mutex_);
      me->subscribed_ = true;
    });
    mosquitto_message_callback_set(client_, [](mosquitto*, void* self,
                                               const mosquitto_message* m) {
      auto* me = static_cast<TestSubscriber*>(self);
      std::lock_guard lock(me->mutex_);
      me->received_.push_back({m->topic, std::string(static_cast<const char*>(m->payload),
                                                     static_cast<size_t>(m->payloadlen)),
                               m->retain});
    });
    mosquitto_reconnect_delay_set(client_, 1, 1, false);
    mosquitto_connect_async(client_, "127.0.0.1", port, 30);
    mosquitto_loop_start(client_);
  }
  ~TestSubscriber() {
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, true);
    mosquitto_destroy(client_);
  }
  TestSubscriber(const TestSubscriber&) = delete;
  TestSubscriber& operator=(const TestSubscriber&) = delete;

  bool WaitSubscribed() {
    return WaitUntil([this] {
      std::lock_guard lock(mutex_);
      return subscribed_;
    });
  }
  bool WaitFor(size_t count, std::chrono::milliseconds cap = kBrokerWaitCap) {
    return WaitUntil([&] { return Count() >= count; }, cap);
  }
  size_t Count() {
    std::lock_guard lock(mutex_);
    return received_.size();
  }
  std::vector<Received> Messages() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::vector<std::string> Payloads() {
    std::vector<std::string> payloads;
    for (const Received& r : Messages()) payloads.push_back(r.payload);
    return payloads;
  }

 private:
  std::string topic_;
  mosquitto* client_ = nullptr;
  std::mutex mutex_;
  bool subscribed_ = false;
  std::vector<Received> received_;
};

}  // namespace velnoris::test_support
