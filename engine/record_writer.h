#pragma once
// Writes the automatic record files on a thread of its own, so that the capture tick never
// waits for the disk: the tick hands over snapshots of what the record holds (sharing the
// series' blocks: no point is copied), the writer formats, writes, syncs and names the file,
// and the outcome comes back to the tick that collects it. The final
// rename never replaces an entry: a name taken meanwhile (another program recording into the
// same folder) moves the record to the next free number.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "series/chart_series.h"
#include "common/atomic_file.h"
#include "files/data_file.h"

namespace velnoris {

struct RecordJob {
  // Opened by the tick, so that a folder where no file can be created fails there and then;
  // the writer writes, syncs and commits it.
  std::unique_ptr<AtomicFileWriter> file;
  std::string reservedPath;  // the name the tick gave the record
  std::string folder;        // RecordsDir
  std::string prefix;        // "dd_mm_yyyy_" of the moment the tick took it
  std::string dateText;      // "dd/mm/yyyy", for the message when no name is free
  series::SeriesSnapshots series;    // the shown series, sharing their blocks with the chart's
  std::vector<ShownInput> shown;
  char decimalSeparator = '.';
  // The data file shown before the record took its place, given back if the write fails.
  std::string previousDataFileName;
  bool keepFileBytes = false;  // the outcome carries the file as written (the publisher sends it)
};

struct RecordOutcome {
  std::string reservedPath;
  std::string path;                  // where the record went (the reserved name or a later one)
  std::optional<std::string> error;  // the program's text for a failed write
  std::string previousDataFileName;
  // What the record holds, for the publisher: its inputs, its samples and their time span.
  std::vector<ShownInput> shown;
  std::size_t points = 0;
  double firstTime = 0.0, lastTime = 0.0;  // days; both 0 without a point
  std::optional<std::string> fileBytes;    // with keepFileBytes, once written
};

class RecordWriter {
 public:
  RecordWriter() = default;
  ~RecordWriter();  // every submitted record is written before the thread ends
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void Submit(std::unique_ptr<RecordJob> job);
  // Returns once every submitted record is written or has failed. With a limit set (tests),
  // throws std::runtime_error when records are still pending after it instead of waiting on.
  void WaitIdle();
  void LimitIdleWait(std::chrono::milliseconds limit) { idleWaitLimit_ = limit; }
  // Waits at most `limit`: false when records were still pending then.
  bool WaitIdleFor(std::chrono::milliseconds limit);
  // The outcomes since the last call, in submission order.
  std::vector<RecordOutcome> TakeOutcomes();
  // Reserved paths of the records not written yet.
  std::vector<std::string> PendingPaths() const;

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;   // a job or the end for the thread
  std::condition_variable idle_;   // the queue ran empty
  std::deque<std::unique_ptr<RecordJob>> queue_;  // owned; the front one is being written
  std::vector<RecordOutcome> outcomes_;
  bool stopping_ = false;
  std::optional<std::chrono::milliseconds> idleWaitLimit_;
  std::thread thread_;             // started with the first job
};

// Writes one record as the writer thread does.
RecordOutcome WriteRecord(RecordJob& job);

}  // namespace velnoris
