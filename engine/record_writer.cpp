#include "engine/record_writer.h"

#include "engine/record_names.h"

#include <algorithm>
#include <stdexcept>

#include "common/bounded_read.h"

namespace velnoris {
namespace {

// Records above this are described without their content.
constexpr std::size_t kMaxPublishedFileBytes = std::size_t{64} << 20;

// The samples of the record (the longest of its series) and the time of the first and last.
void DescribeRecord(const RecordJob& job, RecordOutcome& outcome) {
  outcome.shown = job.shown;
  bool any = false;
  for (const ShownInput& input : job.shown) {
    const series::PointSnapshot& points = job.series[static_cast<std::size_t>(input.channel)];
    if (points.Count() == 0) continue;
    outcome.points = std::max(outcome.points, points.Count());
    const double first = points.Point(0).x, last = points.Point(points.Count() - 1).x;
    outcome.firstTime = any ? std::min(outcome.firstTime, first) : first;
    outcome.lastTime = any ? std::max(outcome.lastTime, last) : last;
    any = true;
  }
}

RecordOutcome& Written(const RecordJob& job, RecordOutcome& outcome) {
  DescribeRecord(job, outcome);
  if (job.keepFileBytes) {
    std::string bytes;
    if (ReadBoundedFile(outcome.path, kMaxPublishedFileBytes, bytes) == BoundedReadOutcome::Read)
      outcome.fileBytes = std::move(bytes);
  }
  return outcome;
}

}  // namespace

RecordOutcome WriteRecord(RecordJob& job) {
  RecordOutcome outcome;
  outcome.reservedPath = outcome.path = job.reservedPath;
  outcome.previousDataFileName = job.previousDataFileName;
  AtomicFileWriter& file = *job.file;
  if (!WriteSeriesData(file, job.series, job.shown, job.decimalSeparator)) {
    outcome.error = DataFileWriteFailure(outcome.path) + file.Reason();
    return outcome;
  }
  for (int attempt = 0; attempt <= kLastRecordNumber; ++attempt) {
    switch (file.CommitWithoutReplacing()) {
      case AtomicFileWriter::CommitResult::Done:
        return Written(job, outcome);
      case AtomicFileWriter::CommitResult::Failed:
        outcome.error = DataFileWriteFailure(outcome.path) + file.Reason();
        return outcome;
      case AtomicFileWriter::CommitResult::TargetExists:
        break;
    }
    const int number = FirstFreeRecordNumber(job.folder, job.prefix);
    if (number == 0) break;
    outcome.path = RecordFilePath(job.folder, job.prefix, number);
    file.Retarget(outcome.path);
  }
  outcome.error = "Aucun nom de fichier d'enregistrement libre dans " + job.folder + " pour le " +
                  job.dateText + ".";
  return outcome;
}

RecordWriter::~RecordWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RecordWriter::Submit(std::unique_ptr<RecordJob> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void RecordWriter::WaitIdle() {
  if (idleWaitLimit_) {
    if (!WaitIdleFor(*idleWaitLimit_)) {
      throw std::runtime_error("records still unwritten after " + std::to_string(idleWaitLimit_->count()) + " ms");
    }
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty(); });
}

bool RecordWriter::WaitIdleFor(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return queue_.empty(); });
}

std::vector<RecordOutcome> RecordWriter::TakeOutcomes() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<RecordOutcome> taken;
  taken.swap(outcomes_);
  return taken;
}

std::vector<std::string> RecordWriter::PendingPaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& job : queue_) paths.push_back(job->reservedPath);
  return paths;
}

// The job stays at the front of the queue while it is written, so that its name counts as
// pending until its outcome is there.
void RecordWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    RecordJob& job = *queue_.front();
    lock.unlock();
    RecordOutcome outcome = WriteRecord(job);
    // The file and the series' blocks are let go before the lock is taken again: the capture
    // tick takes it too, and must not wait while they are freed.
    job.file.reset();
    job.series = series::SeriesSnapshots{};
    lock.lock();
    outcomes_.push_back(std::move(outcome));
    queue_.pop_front();
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace velnoris
