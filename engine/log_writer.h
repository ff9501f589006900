#pragma once
// The continuous log's writer: the capture tick hands each tick's values over through a bounded
// queue of fixed slots (a copy of at most 128 numbers, no allocation, no system call), and a
// thread of its own formats them as data lines, appends them to the current log file and hands
// them to the system at least once a second. The tick never waits for the disk.
//
// Files are data files (the program and --export open them), named after the time of their
// first sample: "dd_mm_yyyy_hh.dat" when a file starts every hour, "dd_mm_yyyy.dat" every day,
// "-2", "-3"... before ".dat" when the name is taken; an existing file is never replaced. A new
// file starts at each roll (the first sample of a new hour or day), at each Start and at each
// NewFile (the shown inputs changed), so that a file's header always describes its lines.
//
// A failed write (full disk, folder gone, no right) stops the logging: the file is cut back to
// its last whole flush, Failure() tells why once, the queued samples are dropped, and every
// RetryMs a new file is tried for the next sample; when it can be written, the logging resumes.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/append_file.h"
#include "files/data_file.h"

namespace velnoris {

enum class LogRoll { Hour, Day };

struct LogOptions {
  std::string folder;  // ends with "/"
  LogRoll roll = LogRoll::Day;
  int keepDays = 0;    // log files of days older than this go when a file starts; 0 keeps all
  char decimalSeparator = '.';
  uint32_t retryMs = 1000;  // after a failure, how often a new file is tried
};

class LogWriter {
 public:
  static constexpr std::size_t kQueueTicks = 8192;  // 80 s of a 10 ms capture
  static constexpr uint32_t kFlushMs = 250;

  LogWriter() = default;
  ~LogWriter();  // writes what is queued, then ends the thread
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // The samples from now on go to new files made with these options; the next Push must follow
  // a NewFile. Starts the thread the first time.
  void Start(const LogOptions& options);
  // The inputs of the samples pushed from now on (ascending channels): a new file starts.
  void NewFile(std::vector<ShownInput> inputs);
  // One tick: values[i] is written for the inputs of the last NewFile taken from the highest
  // channel down (the data-file order). false when the queue was full: the tick is dropped,
  // the current file ends and the next pushed tick starts a new one.
  bool Push(double time, const double* values, std::size_t count);
  // Everything pushed is written and handed to the system, the file closed; blocks until done.
  void Stop();
  // Blocks until everything pushed so far is written and flushed (or dropped by a failure).
  void WaitWritten();

  // True while the logging is stopped by a failure.
  bool Failing() const { return failing_.load(std::memory_order_relaxed); }
  // The text of a failure, once per failure; nothing when there is no new one.
  std::optional<std::string> TakeFailure();
  // Files started since Start, in order (the tests and the messages name them).
  std::vector<std::string> Files() const;

 private:
  struct Slot {
    double time = 0.0;
    uint32_t count = 0;
    bool newFile = false;
    std::shared_ptr<const std::vector<ShownInput>> inputs;  // set with newFile
    double values[128];
  };
  void Run();
  void Write(const Slot& slot);
  bool OpenFile(double time);
  void EndFile();
  void Fail(const std::string& text);
  void RemoveOldFiles(double now);
  std::string BaseName(double time) const;
  int64_t PeriodOf(double time) const;

  // Shared with the tick, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable wake_;     // slots waiting, a stop, or a wait for the writing
  std::condition_variable written_;  // the thread has written all it took
  std::vector<Slot> slots_;          // owned ring; [head_, tail_) waits for the thread
  std::size_t head_ = 0, tail_ = 0;  // counts, the slot is [count % size]
  std::size_t takenUpTo_ = 0;        // the thread has finished every slot before this count
  bool stopping_ = false;
  bool flushNow_ = false;
  uint64_t closeRequests_ = 0, closesDone_ = 0;  // Stop asks the thread to close the file
  bool dropped_ = false;             // a tick was dropped: the next one starts a new file
  std::shared_ptr<const std::vector<ShownInput>> nextInputs_;
  std::optional<std::string> failure_;
  std::vector<std::string> files_;
  LogOptions options_;
  std::atomic<bool> failing_{false};
  std::thread thread_;

  // The thread's own.
  AppendFileWriter file_;
  LogOptions writing_;
  std::shared_ptr<const std::vector<ShownInput>> inputs_;
  int64_t period_ = 0;
  bool holdsSamples_ = false;  // a flush of data lines reached the current file
  uint64_t retryAt_ = 0;       // steady ms at which a failed log tries again
  std::string lines_;          // formatted lines not yet appended
};

}  // namespace velnoris
