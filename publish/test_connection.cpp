// "Tester la connexion": one attempt with the settings the user is editing, answered in words.
#include <algorithm>
#include <chrono>

#include "publish/outbox.h"
#include "publish/session.h"

namespace velnoris::publish {

std::string TestConnection(const SessionSettings& settings, std::chrono::milliseconds deadline) {
  using Clock = std::chrono::steady_clock;
  // A client id of its own and no will: the test must neither push a running station's own
  // connection off the broker (same id) nor announce it offline.
  SessionSettings trial = settings;
  if (!trial.clientId.empty()) trial.clientId += "-test";
  trial.willTopic.clear();
  trial.willPayload.clear();
  SessionFailure failure;
  std::unique_ptr<Session> session = Session::Start(trial, failure);
  if (!session) return failure.text;
  const Clock::time_point until = Clock::now() + deadline;
  while (session->Current() == Session::State::Connecting) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) {
      return "Le broker " + BrokerAddressText(settings.broker) +
             " n'a pas r\xE9pondu dans le d\xE9lai (" + std::to_string(deadline.count()) + " ms).";
    }
    session->Pump(static_cast<int>(std::min<long long>(left.count(), 100)), -1);
  }
  if (session->Current() == Session::State::Ended) return session->Failure().text;
  session->Disconnect(500);
  return {};
}

}  // namespace velnoris::publish
