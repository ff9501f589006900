/*
 * Keeps durable messages in an append-only log and holds only each waiting record's place in
 * memory. Append writes a record and queues an Entry; Take pops the oldest Entry and reads its
 * bytes back; Delivered turns confirmations in any order into a count from the front, which it
 * logs. Open and Keep pass the surviving messages to Rewrite, which numbers them from 1 again, so
 * a sequence number holds only until the next Open, Keep or emptying of the file.
 */
#include "publish/spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/system_error_text.h"

namespace velnoris::publish {
namespace {

std::string ReadProblem(const std::string& path, int error) {
  return WithSystemReason("Impossible de lire le fichier d'attente \"" + PathForText(path) + "\"",
                          error);
}

// Reads unsigned numbers separated by single spaces, the whole line.
bool ReadNumbers(std::string_view line, uint64_t* values, size_t count) {
  const char* at = line.data();
  const char* end = line.data() + line.size();
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) {
      if (at == end || *at != ' ') return false;
      ++at;
    }
    // from_chars accepts neither a leading space nor a sign and reports a value beyond 64 bits as
    // an error, so "+1" is refused.
    const auto [next, error] = std::from_chars(at, end, values[i]);
    if (error != std::errc()) return false;
    at = next;
  }
  return at == end;
}

struct ReadBack {
  std::vector<Message> messages;
  uint64_t delivered = 0;
};

// Stops at the first record that is not whole: a run that ended during a write leaves at most
// a cut last record, which was never acknowledged to anybody.
ReadBack ParseSpool(const std::string& text) {
  ReadBack back;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t eol = text.find('\n', pos);
    // A kind and a space must precede the newline; with fewer than two bytes, eol - pos - 2 below
    // would wrap.
    if (eol == std::string::npos || eol - pos < 2) break;
    const std::string_view line(text.data() + pos + 2, eol - pos - 2);
    const char kind = text[pos];
    if (text[pos + 1] != ' ') break;
    if (kind == 'D') {
      uint64_t n = 0;
      if (!ReadNumbers(line, &n, 1)) break;
      // Marks are cumulative: after "D 2" and "D 5" five messages are done, not seven.
      back.delivered = std::max(back.delivered, n);
      pos = eol + 1;
      continue;
    }
    uint64_t fields[3] = {};
    if (kind != 'M' || !ReadNumbers(line, fields, 3) || fields[0] > 1) break;
    // The lengths bound the body, so it may hold newlines itself: in "M 0 3 2\nabchi\n" start is
    // 8, size 5, the closing newline sits at 13 and the next record begins at 14.
    const uint64_t start = eol + 1;
    const uint64_t size = fields[1] + fields[2];
    if (size >= text.size() || start + size >= text.size() || text[start + size] != '\n') break;
    Message message;
    message.topic = text.substr(start, fields[1]);
    message.payload = text.substr(start + fields[1], fields[2]);
    message.delivery = Delivery::Durable;
    message.retain = fields[0] == 1;
    back.messages.push_back(std::move(message));
    pos = start + size + 1;
  }
  return back;
}

}  // namespace

Spool::Spool(std::string path) : path_(std::move(path)) {}

Spool::~Spool() {
  if (readFd_ >= 0) ::close(readFd_);
}

// Forgets all state but leaves the file on disk; callers that want it gone unlink it themselves.
void Spool::Reset() {
  writer_.Close();
  if (readFd_ >= 0) ::close(readFd_);
  readFd_ = -1;
  written_ = 0;
  deliveredUpTo_ = 0;
  deliveredAhead_.clear();
  waiting_.clear();
}

bool Spool::Open(std::string& problem) {
  Reset();
  ::unlink((path_ + ".new").c_str());  // a rewrite that did not finish; the file itself is whole
  std::string text;
  const BoundedReadOutcome outcome = ReadBoundedFile(path_, kMaxSpoolFileBytes, text);
  if (outcome == BoundedReadOutcome::Missing) return true;
  if (outcome != BoundedReadOutcome::Read) {
    problem = BoundedReadRefusal(outcome, path_, kMaxSpoolFileBytes);
    if (problem.empty()) problem = ReadProblem(path_, EACCES);
    return false;
  }
  ReadBack back = ParseSpool(text);
  text.clear();
  // With 5 messages read and "D 3", the fourth and fifth remain. A mark at or past the number read
  // clears the list, which keeps the erase below within bounds.
  if (back.delivered >= back.messages.size()) back.messages.clear();
  else back.messages.erase(back.messages.begin(), back.messages.begin() + static_cast<long>(back.delivered));
  return Rewrite(back.messages, problem);
}

bool Spool::StartFile(std::string& problem) {
  if (writer_.Create(path_) != AppendFileWriter::CreateResult::Created) {
    problem = writer_.Failure().empty()
                  ? "Le fichier d'attente \"" + PathForText(path_) + "\" existe d\xE9j\xE0."
                  : writer_.Failure();
    return false;
  }
  readFd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (readFd_ < 0) {
    problem = ReadProblem(path_, errno);
    writer_.Close(true);
    return false;
  }
  return true;
}

bool Spool::Write(const Message& message, std::string& problem) {
  const std::string header = "M " + std::to_string(message.retain ? 1 : 0) + " " +
                             std::to_string(message.topic.size()) + " " +
                             std::to_string(message.payload.size()) + "\n";
  // Taken before the appends, so that it points just past the header: after 100 bytes, the 9-byte
  // header "M 1 5 10\n" puts the topic at 109 and the payload at 114.
  const uint64_t offset = writer_.Size() + header.size();
  writer_.Append(header);
  writer_.Append(message.topic);
  writer_.Append(message.payload);
  writer_.Append("\n");
  if (!writer_.Flush()) {
    problem = writer_.Failure();
    return false;
  }
  // Only a flushed record gets a number and an Entry. The first gets 1, leaving 0 in
  // deliveredUpTo_ to mean none.
  ++written_;
  waiting_.push_back(Entry{written_, offset, static_cast<uint32_t>(message.topic.size()),
                           static_cast<uint32_t>(message.payload.size()), message.retain});
  return true;
}

bool Spool::Append(const Message& message, std::string& problem) {
  if (!writer_.IsOpen() && !StartFile(problem)) return false;
  return Write(message, problem);
}

bool Spool::ReadEntry(const Entry& entry, Message& message, std::string& problem) const {
  std::string bytes(size_t{entry.topicBytes} + entry.payloadBytes, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(readFd_, bytes.data() + got, bytes.size() - got,
                              static_cast<off_t>(entry.offset + got));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ends before the record does; pread sets no errno then, so EIO is given
    // as the reason.
    if (n <= 0) {
      problem = ReadProblem(path_, n < 0 ? errno : EIO);
      return false;
    }
    got += static_cast<size_t>(n);
  }
  message.topic = bytes.substr(0, entry.topicBytes);
  message.payload = bytes.substr(entry.topicBytes);
  message.delivery = Delivery::Durable;
  message.retain = entry.retain;
  return true;
}

// An empty result has two meanings: nothing waits, and `problem` is untouched, or the read failed,
// and `problem` says why.
std::optional<SpooledMessage> Spool::Take(std::string& problem) {
  if (waiting_.empty()) return std::nullopt;
  const Entry entry = waiting_.front();
  waiting_.pop_front();
  SpooledMessage taken;
  taken.sequence = entry.sequence;
  if (!ReadEntry(entry, taken.message, problem)) {
    // Otherwise its number would stay a gap that deliveredUpTo_ cannot pass: no later mark would
    // be written and the file would not be removed.
    Delivered(entry.sequence);  // it cannot be read again either
    return std::nullopt;
  }
  return taken;
}

void Spool::Delivered(uint64_t sequence) {
  if (sequence <= deliveredUpTo_ || sequence > written_) return;
  deliveredAhead_.insert(sequence);
  const uint64_t before = deliveredUpTo_;
  // Closes gaps: with deliveredUpTo_ at 2 and 4 already set aside, 3 moves it to 4 and a single "D
  // 4" is logged.
  while (!deliveredAhead_.empty() && *deliveredAhead_.begin() == deliveredUpTo_ + 1) {
    deliveredAhead_.erase(deliveredAhead_.begin());
    ++deliveredUpTo_;
  }
  if (deliveredUpTo_ == before) return;
  if (deliveredUpTo_ == written_ && waiting_.empty()) {
    Reset();
    ::unlink(path_.c_str());
    return;
  }
  // A lost mark only means that message is sent once more by a later run.
  writer_.Append("D " + std::to_string(deliveredUpTo_) + "\n");
  writer_.Flush();
}

bool Spool::Rewrite(const std::vector<Message>& messages, std::string& problem) {
  Reset();
  if (messages.empty()) {
    ::unlink(path_.c_str());
    return true;
  }
  const std::string fresh = path_ + ".new";
  if (writer_.Create(fresh) != AppendFileWriter::CreateResult::Created) {
    problem = writer_.Failure();
    return false;
  }
  for (const Message& message : messages) {
    if (!Write(message, problem)) {
      Reset();
      ::unlink(fresh.c_str());
      return false;
    }
  }
  // The new file replaces the old one only once it is whole on the disk.
  if (!writer_.Sync() || ::rename(fresh.c_str(), path_.c_str()) != 0) {
    problem = writer_.Failure().empty()
                  ? WithSystemReason("Impossible de remplacer le fichier d'attente \"" +
                                         PathForText(path_) + "\"", errno)
                  : writer_.Failure();
    Reset();
    ::unlink(fresh.c_str());
    return false;
  }
  // Opened after the rename, since before it path_ named the old file. The offsets recorded by
  // Write stay right, as a rename does not alter the content.
  readFd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (readFd_ < 0) {
    problem = ReadProblem(path_, errno);
    return false;
  }
  return true;
}

bool Spool::Keep(const std::vector<Message>& older, std::string& problem) {
  std::vector<Message> all = older;
  for (const Entry& entry : waiting_) {
    Message message;
    // Must be read before Rewrite closes the descriptor; a failure here leaves the file and the
    // queue as they were.
    if (!ReadEntry(entry, message, problem)) return false;
    all.push_back(std::move(message));
  }
  return Rewrite(all, problem);
}

}  // namespace velnoris::publish
