#pragma once
// What the outbox tests share: a listener that records what it is told, and settings and
// messages made short.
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

}  // namespace velnoris::publish::test
