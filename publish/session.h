#pragma once
// One connection to the broker: a libmosquitto client set up from the settings and driven
// entirely by its owner's thread (no thread of the library's): Pump waits on the socket and on
// the owner's wake-up descriptor, then lets the library read, write and keep the connection
// alive. A session is used for one connection only; the outbox starts a new one to reconnect,
// so that nothing of a dead connection (half-sent packets) lingers in the next.
#include <memory>
#include <string>
#include <vector>

#include "publish/connection_trouble.h"
#include "publish/outbox.h"

struct mosquitto;

namespace velnoris::publish {

struct SessionFailure {
  Trouble kind = Trouble::Unreachable;
  std::string text;  // cp1252, names the broker
};

class Session {
 public:
  enum class State { Connecting, Connected, Ended };

  // The connection is under way when this returns a session; otherwise `failure` says why.
  static std::unique_ptr<Session> Start(const SessionSettings& settings, SessionFailure& failure);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Waits at most timeoutMs for the network or for wakeFd (-1: none) to be readable, then does
  // what the network needs. True when wakeFd was readable (it is not read here).
  bool Pump(int timeoutMs, int wakeFd);
  State Current() const { return state_; }
  // Why the session ended (once Ended).
  const SessionFailure& Failure() const { return failure_; }
  // The message's packet id (QoS 1), 0 for QoS 0; kNotNow when it could not be queued (the
  // connection); kNever when no broker would take it (a wildcard or malformed topic, a
  // payload above the protocol's size).
  static constexpr int kNotNow = -1;
  static constexpr int kNever = -2;
  int Publish(const Message& message, int qos);
  // Packets wait for the socket: the broker or the network is slower than the messages.
  bool Backlogged() const;
  // Packet ids the broker has acknowledged since the last call.
  std::vector<int> TakeAcknowledged();
  // Asks for a clean end (the broker then drops the will) and waits for it at most timeoutMs.
  void Disconnect(int timeoutMs);

 private:
  explicit Session(const SessionSettings& settings);
  bool SetLogin(const SessionSettings& settings, SessionFailure& failure);
  bool SetWill(const SessionSettings& settings, SessionFailure& failure);
  bool SetTls(const SessionSettings& settings, SessionFailure& failure);
  bool Connect(const SessionSettings& settings, SessionFailure& failure);
  void End(Trouble kind, std::string text);
  void Ended(int rc);
  static void OnConnect(struct mosquitto*, void* self, int rc);
  static void OnDisconnect(struct mosquitto*, void* self, int rc);
  static void OnPublish(struct mosquitto*, void* self, int mid);

  std::string where_;  // the broker's address as text
  bool tls_ = false;
  struct mosquitto* client_ = nullptr;
  State state_ = State::Connecting;
  bool wasConnected_ = false;
  bool disconnecting_ = false;
  bool disconnectSeen_ = false;
  SessionFailure failure_;
  std::vector<int> acknowledged_;
};

}  // namespace velnoris::publish
