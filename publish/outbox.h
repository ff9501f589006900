#pragma once
// The publisher: messages handed over by the capture, the alarms and the records go out to an
// MQTT broker from a thread of the outbox's own, so that the caller never waits for the network.
// Samples are dropped while they cannot go; durable messages (alarms, records) are kept in
// order, in memory up to a bound and in a spool file beyond it, and delivered after a
// reconnection. Delivery is at least once (QoS 1): a message whose acknowledgement the
// connection lost is sent again, so a subscriber may see it twice, never lose it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "publish/broker_address.h"

namespace velnoris::publish {

struct SessionSettings {
  BrokerAddress broker;
  std::string clientId, username, passwordFile, caFile;
  std::string willTopic, willPayload;  // retained "offline" status, QoS 1
};

// Sample: QoS 0, dropped when it cannot go; Durable: QoS 1, kept.
enum class Delivery { Sample, Durable };

struct Message {
  std::string topic;
  std::string payload;
  Delivery delivery = Delivery::Sample;
  bool retain = false;
};

struct OutboxLimits {
  size_t samples = 256;      // samples waiting at most; more are dropped
  size_t durable = 10000;    // durable messages held in memory; more go to spoolFile
  // Empty: none; a durable message beyond the bound is dropped (counted, told), and what is
  // undelivered at the stop is lost. Otherwise it also keeps what the stop left for the next run.
  std::string spoolFile;
  // A connection the broker has not accepted by then is given up and tried again later.
  std::chrono::milliseconds connectTimeout{10000};
};

struct OutboxStats {
  // sent: samples written to the connection, and durable messages the broker acknowledged.
  uint64_t sent = 0, droppedSamples = 0, durableWaiting = 0;
  uint64_t droppedDurable = 0;  // could be neither sent, held nor spooled (no spool file, disk full)
  uint64_t connectionAttempts = 0;
  uint64_t durableInFlight = 0;  // sent on the connection, not yet acknowledged
  bool connected = false;
  std::string lastProblem;
};

// Called on the outbox's thread (never call the outbox's Stop from there).
class OutboxListener {
 public:
  virtual ~OutboxListener() = default;
  virtual void Problem(const std::string& text) = 0;  // once per kind of trouble, not per attempt; cp1252
  virtual void Connected() = 0;
};

class OutboxWorker;

// Its own thread; Post never blocks and never allocates under a lock it shares with the network.
class Outbox {
 public:
  Outbox(SessionSettings, OutboxLimits, OutboxListener*);
  ~Outbox();  // Stop(2 s) if not stopped
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  // false: a sample dropped (counted): no connection, or the outbox's bound of waiting samples
  // reached. Durable messages are kept in order (false only after Stop).
  bool Post(Message&&);
  // Sends finalStatus (after every durable message; an empty topic sends none), delivers what
  // it can before the deadline, disconnects cleanly (the broker then drops the will), keeps
  // what is left in the spool file. Returns when the thread has ended.
  void Stop(std::chrono::milliseconds deadline, Message finalStatus);
  OutboxStats Stats() const;

 private:
  std::unique_ptr<OutboxWorker> worker_;
};

// One connection attempt with the settings, for the options dialog's "Tester la connexion":
// empty string when the broker accepted the login, else the reason in French (cp1252). It
// blocks its caller (run it off the window's thread); it uses clientId + "-test" and no will, so
// that a station publishing meanwhile is neither pushed off the broker nor announced offline.
std::string TestConnection(const SessionSettings&, std::chrono::milliseconds deadline);

}  // namespace velnoris::publish
