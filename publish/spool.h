#pragma once
// Durable messages beyond what the outbox holds in memory wait in a spool file, in order, until
// the broker takes them. The file is a log of whole records appended through the project's
// appending writer:
//   "M <retain 0|1> <topic bytes> <payload bytes>\n" <topic> <payload> "\n"   a message
//   "D <n>\n"   the first n messages of the file have been delivered
// so that a later run (after a crash, or a stop before the broker came back) delivers only what
// this one did not. When everything in it is delivered the file is removed.
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/append_file.h"
#include "publish/outbox.h"

namespace velnoris::publish {

// The largest spool an earlier run may leave for this one to read back.
inline constexpr size_t kMaxSpoolFileBytes = size_t{512} << 20;

struct SpooledMessage {
  uint64_t sequence = 0;  // its place in the file, from 1; hand it back to Delivered
  Message message;
};

class Spool {
 public:
  explicit Spool(std::string path);
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // Takes over what an earlier run left undelivered: those messages come first out of Take.
  // The file is rewritten (through a new file renamed over it) to hold only them. False:
  // `problem` (cp1252) names the file and the reason; the spool then starts empty.
  bool Open(std::string& problem);
  // Messages appended (or taken over) and not yet taken.
  size_t Waiting() const { return waiting_.size(); }
  bool Append(const Message& message, std::string& problem);
  // The oldest message not yet taken, read back from the file.
  std::optional<SpooledMessage> Take(std::string& problem);
  // The broker has this one; in any order. Once every message of the file is delivered and
  // none waits, the file goes.
  void Delivered(uint64_t sequence);
  // Rewrites the file to hold `older` (messages taken and not delivered, and messages that
  // never went to the file) followed by those still waiting, for a later run. An empty result
  // removes the file.
  bool Keep(const std::vector<Message>& older, std::string& problem);

 private:
  struct Entry {
    uint64_t sequence;
    uint64_t offset;  // of the topic
    uint32_t topicBytes;
    uint32_t payloadBytes;
    bool retain;
  };
  bool StartFile(std::string& problem);
  bool Write(const Message& message, std::string& problem);
  bool ReadEntry(const Entry& entry, Message& message, std::string& problem) const;
  bool Rewrite(const std::vector<Message>& messages, std::string& problem);
  void Reset();

  std::string path_;
  AppendFileWriter writer_;
  int readFd_ = -1;
  uint64_t written_ = 0;        // messages in the file
  uint64_t deliveredUpTo_ = 0;  // every message up to this one is delivered
  std::set<uint64_t> deliveredAhead_;
  std::deque<Entry> waiting_;
};

}  // namespace velnoris::publish
