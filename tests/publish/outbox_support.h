#pragma once
// What the outbox tests share: a listener that records what it is told, settings and messages
// made short, and a socket that listens without ever answering.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <mutex>
#include <string>
#include <vector>

#include "publish/outbox.h"

namespace velnoris::publish::test {

class RecordingListener : public OutboxListener {
 public:
  void Problem(const std::string& text) override {
    std::lock_guard lock(mutex_);
    problems_.push_back(text);
  }
  void Connected() override {
    std::lock_guard lock(mutex_);
    ++connected_;
  }
  std::vector<std::string> Problems() {
    std::lock_guard lock(mutex_);
    return problems_;
  }
  int ConnectedCount() {
    std::lock_guard lock(mutex_);
    return connected_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> problems_;
  int connected_ = 0;
};

inline SessionSettings SettingsFor(const std::string& address, const std::string& clientId) {
  SessionSettings settings;
  settings.broker = *ParseBrokerAddress(address, nullptr);
  settings.clientId = clientId;
  return settings;
}

inline Message Durable(std::string topic, std::string payload, bool retain = false) {
  return Message{std::move(topic), std::move(payload), Delivery::Durable, retain};
}

inline Message Sample(std::string topic, std::string payload) {
  return Message{std::move(topic), std::move(payload), Delivery::Sample, false};
}

// A loopback socket that listens and that nobody serves: every connection is made, no answer
// ever comes. Its descriptor goes to *fd (the caller closes it), its address to *where.
inline void ListenWithoutServing(int backlog, int* fd, std::string* where) {
  *fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(*fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(*fd, backlog), 0);
  ASSERT_EQ(::getsockname(*fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
  *where = "mqtt://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

}  // namespace velnoris::publish::test
