#include "engine/log_writer.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/date_time.h"
#include "common/paths.h"

namespace velnoris {
namespace {

constexpr int kLastSequence = 9999;

uint64_t SteadyMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// The day of a log file's name "dd_mm_yyyy..." (days since 1899-12-30), or nothing when the
// name is not one of the log's.
std::optional<double> DayOfLogName(std::string_view name) {
  if (name.size() < 14 || !name.ends_with(".dat")) return std::nullopt;
  auto digits = [&](std::size_t at, std::size_t n) -> int {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (name[i] < '0' || name[i] > '9') return -1;
      v = v * 10 + (name[i] - '0');
    }
    return v;
  };
  if (name[2] != '_' || name[5] != '_') return std::nullopt;
  const int day = digits(0, 2), month = digits(3, 2), year = digits(6, 4);
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900) return std::nullopt;
  const std::string_view rest = name.substr(10, name.size() - 14);
  // "", "_hh", then an optional "-n".
  std::string_view tail = rest;
  if (tail.size() >= 3 && tail[0] == '_' && digits(11, 2) >= 0) tail.remove_prefix(3);
  if (!tail.empty()) {
    if (tail[0] != '-' || tail.size() < 2) return std::nullopt;
    for (char c : tail.substr(1))
      if (c < '0' || c > '9') return std::nullopt;
  }
  LocalDateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  return DaysFromLocalDateTime(t);
}

}  // namespace

LogWriter::~LogWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LogWriter::Start(const LogOptions& options) {
  std::lock_guard lock(mutex_);
  if (slots_.empty()) slots_.resize(kQueueTicks);
  options_ = options;
  files_.clear();
  failure_.reset();
  dropped_ = false;
  nextInputs_.reset();
  stopping_ = false;
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void LogWriter::NewFile(std::vector<ShownInput> inputs) {
  auto shared = std::make_shared<const std::vector<ShownInput>>(std::move(inputs));
  std::lock_guard lock(mutex_);
  nextInputs_ = std::move(shared);
}

bool LogWriter::Push(double time, const double* values, std::size_t count) {
  std::unique_lock lock(mutex_);
  if (slots_.empty()) return false;
  const std::size_t waiting = tail_ - head_;
  if (waiting == slots_.size()) {
    // Told once: the disk has not taken a line for the whole length of the queue.
    if (!dropped_ && !failure_ && !failing_.load(std::memory_order_relaxed))
      failure_ = "Le journal continu ne suit pas l'acquisition dans " + PathForText(options_.folder) +
                 " : des mesures n'y ont pas \xE9t\xE9 enregistr\xE9" "es, un nouveau fichier suit.";
    dropped_ = true;
    return false;
  }
  Slot& slot = slots_[tail_ % slots_.size()];
  slot.time = time;
  slot.count = static_cast<uint32_t>(std::min<std::size_t>(count, std::size(slot.values)));
  std::memcpy(slot.values, values, slot.count * sizeof(double));
  // After a dropped tick the file ends: a new one (same inputs) starts with this tick.
  slot.newFile = nextInputs_ != nullptr || dropped_;
  slot.inputs = std::move(nextInputs_);
  nextInputs_.reset();
  dropped_ = false;
  ++tail_;
  // The thread wakes on its own every kFlushMs; it is woken early only when the queue fills.
  const bool wake = waiting + 1 >= slots_.size() / 2;
  lock.unlock();
  if (wake) wake_.notify_one();
  return true;
}

void LogWriter::Stop() {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) return;
  const std::size_t target = tail_;
  const uint64_t request = ++closeRequests_;
  wake_.notify_one();
  written_.wait(lock, [&] { return takenUpTo_ >= target && closesDone_ >= request; });
}

void LogWriter::WaitWritten() {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) return;
  const std::size_t target = tail_;
  flushNow_ = true;
  wake_.notify_one();
  written_.wait(lock, [&] { return takenUpTo_ >= target; });
}

std::optional<std::string> LogWriter::TakeFailure() {
  std::lock_guard lock(mutex_);
  std::optional<std::string> text = std::move(failure_);
  failure_.reset();
  return text;
}

std::vector<std::string> LogWriter::Files() const {
  std::lock_guard lock(mutex_);
  return files_;
}

void LogWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, std::chrono::milliseconds(kFlushMs),
                   [&] {
                     return stopping_ || flushNow_ || closeRequests_ > closesDone_ ||
                            tail_ - head_ >= slots_.size() / 2;
                   });
    flushNow_ = false;
    const std::size_t from = head_, to = tail_;
    writing_ = options_;
    const bool stopping = stopping_;
    const uint64_t closes = closeRequests_;
    lock.unlock();

    // The tick writes only slots past `to` while these are read.
    for (std::size_t i = from; i < to; ++i) Write(slots_[i % slots_.size()]);
    if (file_.IsOpen() && !lines_.empty()) {
      file_.Append(lines_);
      lines_.clear();
    }
    if (file_.IsOpen() && file_.Pending() > 0) {
      if (file_.Flush()) holdsSamples_ = true;
      else Fail(file_.Failure());
    }
    if (stopping || closes > closesDone_) {
      file_.Close();
      inputs_.reset();  // the next capture starts with a new file and its own inputs
    }

    lock.lock();
    head_ = to;
    takenUpTo_ = to;
    closesDone_ = closes;
    written_.notify_all();
    if (stopping && head_ == tail_) {
      file_.Close();
      return;
    }
  }
}

int64_t LogWriter::PeriodOf(double time) const {
  const double perDay = writing_.roll == LogRoll::Hour ? 24.0 : 1.0;
  // A few microseconds of tolerance, so that 14:00:00 computed as 13:59:59.9999999 rolls too.
  return static_cast<int64_t>(std::floor(time * perDay + 1e-9));
}

std::string LogWriter::BaseName(double time) const {
  const LocalDateTime t = LocalDateTimeFromDays(time);
  char text[32];
  if (writing_.roll == LogRoll::Hour)
    std::snprintf(text, sizeof text, "%.2d_%.2d_%.4d_%.2d", t.day, t.month, t.year, t.hour);
  else
    std::snprintf(text, sizeof text, "%.2d_%.2d_%.4d", t.day, t.month, t.year);
  return text;
}

void LogWriter::Write(const Slot& slot) {
  if (slot.newFile) {
    if (slot.inputs) inputs_ = slot.inputs;
    if (file_.IsOpen()) {
      EndFile();
    }
    retryAt_ = 0;  // a new file is tried at once, failing or not
  }
  if (!inputs_) return;
  if (file_.IsOpen() && PeriodOf(slot.time) != period_) EndFile();
  if (!file_.IsOpen()) {
    if (Failing() && SteadyMs() < retryAt_) return;
    if (!OpenFile(slot.time)) return;
  }
  const std::vector<ShownInput>& inputs = *inputs_;
  const std::size_t count = std::min<std::size_t>(slot.count, inputs.size());
  char line[kLongestDataLine];
  for (std::size_t i = 0; i < count; ++i) {
    const int channel = inputs[inputs.size() - 1 - i].channel;
    lines_.append(line, FormatDataLine(line, channel, slot.time, slot.values[i], writing_.decimalSeparator));
  }
}

// The lines held go to the file, which is closed.
void LogWriter::EndFile() {
  file_.Append(lines_);
  lines_.clear();
  if (!file_.Flush()) {
    Fail(file_.Failure());
    return;
  }
  file_.Close();
}

// A new file named after `time`, its header written through. false on failure (told once).
bool LogWriter::OpenFile(double time) {
  const std::string base = writing_.folder + BaseName(time);
  std::string path;
  AppendFileWriter::CreateResult result = AppendFileWriter::CreateResult::Exists;
  for (int n = 1; n <= kLastSequence && result == AppendFileWriter::CreateResult::Exists; ++n) {
    path = n == 1 ? base + ".dat" : base + "-" + std::to_string(n) + ".dat";
    result = file_.Create(path);
  }
  if (result != AppendFileWriter::CreateResult::Created) {
    Fail(result == AppendFileWriter::CreateResult::Exists
             ? "Aucun nom de fichier de journal libre pour " + base + ".dat"
             : file_.Failure());
    return false;
  }
  holdsSamples_ = false;
  file_.Append(DataFileHeaderText(*inputs_));
  if (!file_.Flush()) {
    Fail(file_.Failure());
    return false;
  }
  lines_.clear();
  period_ = PeriodOf(time);
  {
    std::lock_guard lock(mutex_);
    files_.push_back(path);
  }
  if (failing_.exchange(false)) retryAt_ = 0;
  if (writing_.keepDays > 0) RemoveOldFiles(time);
  return true;
}

void LogWriter::Fail(const std::string& text) {
  lines_.clear();
  // A file that never got a sample (a full disk took the first one) goes, or each retry would
  // leave one behind.
  if (file_.IsOpen()) file_.Close(!holdsSamples_);
  retryAt_ = SteadyMs() + writing_.retryMs;
  if (failing_.exchange(true)) return;  // told once, until it resumes
  std::lock_guard lock(mutex_);
  failure_ = "Le journal continu est interrompu : " + text +
             ". L'acquisition continue ; le journal reprendra de lui-m\xEAme.";
}

// Log files of days before today - keepDays; only names the log gives its files are touched.
void LogWriter::RemoveOldFiles(double now) {
  const double today = std::floor(now + 1e-9);
  DIR* dir = ::opendir(writing_.folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> old;
  while (const dirent* entry = ::readdir(dir)) {
    const auto day = DayOfLogName(entry->d_name);
    if (day && *day < today - writing_.keepDays + 0.5) old.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : old) ::unlink((writing_.folder + name).c_str());
}

}  // namespace velnoris
