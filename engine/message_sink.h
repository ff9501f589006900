#pragma once
// Where the engine's messages go: the outbox on its broker connection, or a test's recorder.
// Post never blocks; it may be called from the user-interface thread and from the sample
// formatter's thread.
#include <cstdint>
#include <string>

#include "publish/outbox.h"

namespace velnoris {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // false: a sample dropped (counted by the sink).
  virtual bool Post(publish::Message&& message) = 0;
  // Sends `finalStatus`, delivers what it can within a short time and disconnects.
  virtual void Stop(publish::Message&& finalStatus) = 0;
  virtual publish::OutboxStats Stats() const = 0;
  // The status message to send again after each (re)connection (retained "online").
  virtual void SetStatusOnConnect(publish::Message message) = 0;
  // The latest problem of the connection, cp1252, and a number that grows with each new one
  // (0: none since the start); empty text once the connection works again.
  virtual std::string Problem(uint64_t* sequence) const = 0;
};

}  // namespace velnoris
