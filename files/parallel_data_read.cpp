#include "files/parallel_data_read.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "common/number_format.h"
#include "files/data_line_reader.h"

namespace velnoris {
namespace {

constexpr int kFirstDigitalSeries = 64;
constexpr unsigned kMostThreads = 12;
constexpr std::size_t kSmallestChunkBytes = std::size_t{256} << 10;
constexpr std::size_t kLargestChunkBytes = std::size_t{4} << 20;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsChannel(int channel) { return channel >= 0 && channel < series::kSeriesCount; }

// The file mapped for reading, unmapped however the read ends.
class Mapping {
 public:
  Mapping(int fd, uint64_t size) : size_(size) {
    if (size == 0) return;
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED) return;
    data_ = static_cast<const char*>(at);
    ::madvise(at, size, MADV_SEQUENTIAL);
  }
  ~Mapping() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  const char* Data() const { return data_; }

 private:
  const char* data_ = nullptr;
  uint64_t size_;
};

// Calls line(view) for every line of [begin, end) that is not empty, skipping the lines the
// line-by-line reader refuses as too long. A CR LF gives its line and an empty one (skipped).
template <typename Line>
void ForEachLine(const char* begin, const char* end, Line line) {
  const char* p = begin;
  while (p < end) {
    const char* e = p;
    while (e < end && !IsLineEnd(*e)) ++e;
    const auto length = static_cast<std::size_t>(e - p);
    if (length > 0 && length <= DataLineReader::kMaxLineLength) line(std::string_view(p, length));
    p = e + 1;
  }
}

// A colour or title line, in file order within its chunk.
struct KeyLine {
  std::string_view text;
  bool color;
};

// What the first pass learnt of one chunk.
struct ChunkScan {
  std::array<uint32_t, series::kSeriesCount> counts{};  // good data lines per channel
  std::vector<uint8_t> firstSeen;               // channels in the order of their first data line
  std::vector<KeyLine> keys;
};

// A time or value field that ParseDataLine surely reads: blanks, a sign, at most 18 digits with
// at most one "." or ",", blanks; nothing else. Such a number always converts, so the first
// pass need not convert it. Anything else is left to ParseDataLine.
bool PlainNumberField(std::string_view field) {
  std::size_t i = 0, n = field.size();
  while (i < n && (field[i] == ' ' || field[i] == '\t')) ++i;
  while (n > i && (field[n - 1] == ' ' || field[n - 1] == '\t')) --n;
  if (i < n && (field[i] == '-' || field[i] == '+')) ++i;
  int digits = 0;
  bool separator = false;
  for (; i < n; ++i) {
    const char c = field[i];
    if (c >= '0' && c <= '9') ++digits;
    else if ((c == '.' || c == ',') && !separator) separator = true;
    else return false;
  }
  return digits > 0 && digits <= 18;
}

// The channel of a good data line, as ParseDataLine would read it, or -1.
int DataLineChannel(std::string_view line, char separator) {
  const std::size_t end1 = line.find(';');
  if (end1 == std::string_view::npos) return -1;
  const std::size_t end2 = line.find(';', end1 + 1);
  if (end2 == std::string_view::npos) return -1;
  const std::size_t end3 = line.find(';', end2 + 1);
  if (end3 == std::string_view::npos) return -1;
  if (PlainNumberField(line.substr(end1 + 1, end2 - end1 - 1)) &&
      PlainNumberField(line.substr(end2 + 1, end3 - end2 - 1))) {
    const auto channel = ParseDecimalInt32(line.substr(0, end1));
    return channel && IsChannel(*channel) ? *channel : -1;
  }
  DataLine data;
  return ParseDataLine(line, separator, data) && IsChannel(data.channel) ? data.channel : -1;
}

void ScanChunk(const char* begin, const char* end, char separator, ChunkScan& scan) {
  ForEachLine(begin, end, [&](std::string_view line) {
    if (line.starts_with("COLOR_") || line.starts_with("TITLE_")) {
      scan.keys.push_back({line, line[0] == 'C'});
      return;
    }
    const int channel = DataLineChannel(line, separator);
    if (channel < 0) return;
    if (scan.counts[static_cast<std::size_t>(channel)]++ == 0)
      scan.firstSeen.push_back(static_cast<uint8_t>(channel));
  });
}

// Where the points of one chunk go: for every channel the index of its first point.
struct ChunkPlan {
  std::array<std::size_t, series::kSeriesCount> next{};
  std::array<uint32_t, series::kSeriesCount> colors{};  // the inputs' colours at the chunk's start
};

void ApplyColorLine(std::string_view text, std::array<uint32_t, series::kSeriesCount>& colors) {
  ColorLine color;
  if (ParseColorLine(text, color) && IsChannel(color.channel))
    colors[static_cast<std::size_t>(color.channel)] = static_cast<uint32_t>(color.color);
}

// Writes the chunk's points; false when its lines no longer give the first pass's counts (the
// file was changed meanwhile): no point is written outside the chunk's places then.
bool FillChunk(const char* begin, const char* end, char separator, series::ChartSeries& series,
               const std::array<int, series::kSeriesCount>& lanes, ChunkPlan plan,
               const std::array<uint32_t, series::kSeriesCount>& counts) {
  std::array<std::size_t, series::kSeriesCount> limit{};
  for (std::size_t n = 0; n < series::kSeriesCount; ++n) limit[n] = plan.next[n] + counts[n];
  bool same = true;
  ForEachLine(begin, end, [&](std::string_view line) {
    if (line.starts_with("COLOR_")) return ApplyColorLine(line, plan.colors);
    if (line.starts_with("TITLE_")) return;
    DataLine data;
    if (!ParseDataLine(line, separator, data) || !IsChannel(data.channel)) return;
    const auto n = static_cast<std::size_t>(data.channel);
    if (plan.next[n] == limit[n]) {
      same = false;
      return;
    }
    const double level = data.channel < kFirstDigitalSeries
                             ? data.value
                             : series::DigitalLevel(series::DigitalStateFromFileValue(data.value));
    series::SeriesPoint& point = series[data.channel].GrownPoint(plan.next[n]++);
    point.x = data.time;
    point.y = lanes[n] + level;
    point.color = plan.colors[n];
  });
  return same && plan.next == limit;
}

// Runs job(i) for i in [0, jobs) on `threads` threads while this one tells progress(done) and
// asks cancelled() every 50 ms; false when cancelled (the jobs running finish, no new one
// starts).
bool RunJobs(std::size_t jobs, unsigned threads, const std::function<void(std::size_t)>& job,
             const std::function<void(std::size_t done)>& progress, const std::function<bool()>& cancelled) {
  std::atomic<std::size_t> nextJob{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished;
  auto work = [&] {
    for (std::size_t i = 0; !stop.load(std::memory_order_relaxed) && (i = nextJob++) < jobs;) {
      job(i);
      if (++done == jobs) {
        std::lock_guard lock(mutex);
        finished.notify_all();
      }
    }
  };
  if (cancelled && cancelled()) return false;
  std::vector<std::thread> pool;
  try {
    for (unsigned t = 0; t < std::min<std::size_t>(threads, jobs); ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {  // fewer threads than asked: those that started do all
  }
  if (pool.empty()) work();
  for (;;) {
    {
      std::unique_lock lock(mutex);
      finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done.load() == jobs; });
    }
    if (done.load() == jobs) break;
    if (progress) progress(done.load());
    if (cancelled && cancelled()) {
      stop = true;
      break;
    }
  }
  for (std::thread& t : pool) t.join();
  return !stop;
}

// The chunk starts: the first line start at or after each multiple of chunkBytes.
std::vector<uint64_t> ChunkStarts(const char* data, uint64_t from, uint64_t size, std::size_t chunkBytes) {
  std::vector<uint64_t> starts{from};
  for (uint64_t p = from + chunkBytes; p < size; p += chunkBytes) {
    uint64_t q = std::max(p, starts.back());
    if (q >= size) break;
    if (!IsLineEnd(data[q - 1])) {
      while (q < size && !IsLineEnd(data[q])) ++q;
      if (q < size) ++q;
    }
    if (q > starts.back() && q < size) starts.push_back(q);
  }
  starts.push_back(size);
  return starts;
}

}  // namespace

ParallelReadResult ReadDataLinesInParallel(int fd, uint64_t from, char decimalSeparator,
                                           series::ChartSeries& series, DataFileInputs& inputs,
                                           const std::function<void()>& beforeChange,
                                           const DataFileProgress& progress,
                                           const DataFileReadControl& control) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return ParallelReadResult::Unavailable;
  const auto size = static_cast<uint64_t>(info.st_size);
  const Mapping map(fd, size);
  if (map.Data() == nullptr) return ParallelReadResult::Unavailable;
  const char* data = map.Data();

  const unsigned threads = control.threads > 0
                               ? control.threads
                               : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  // A few chunks a thread, so that a thread slowed down (the machine is shared) holds no one up.
  const std::size_t chunkBytes =
      control.chunkBytes > 0 ? control.chunkBytes
                             : std::clamp<std::size_t>(size / (threads * 4), kSmallestChunkBytes, kLargestChunkBytes);
  const std::vector<uint64_t> starts = ChunkStarts(data, std::min(from, size), size, chunkBytes);
  const std::size_t chunks = starts.size() - 1;
  auto tell = [&progress, chunks](int base, std::size_t done) {
    if (progress) progress(base + static_cast<int>(done * 50 / std::max<std::size_t>(chunks, 1)));
  };

  // First pass: nothing changes.
  std::vector<ChunkScan> scans(chunks);
  if (control.cancellable) control.cancellable(true);
  const bool scanned = RunJobs(
      chunks, threads,
      [&](std::size_t i) { ScanChunk(data + starts[i], data + starts[i + 1], decimalSeparator, scans[i]); },
      [&](std::size_t done) { tell(0, done); }, control.cancelled);
  if (control.cancellable) control.cancellable(false);
  if (!scanned) return ParallelReadResult::Cancelled;

  // Lanes in the order channels first appear; where every chunk's points go; the colours at
  // every chunk's start.
  std::array<int, series::kSeriesCount> lanes{};
  std::array<std::size_t, series::kSeriesCount> totals{};
  int shownCount = 0;
  for (const ChunkScan& scan : scans) {
    for (uint8_t n : scan.firstSeen)
      if (lanes[n] == 0) lanes[n] = ++shownCount;
    for (std::size_t n = 0; n < series::kSeriesCount; ++n) totals[n] += scan.counts[n];
  }
  // The change starts here: the points grow in the series, hidden until they are written.
  if (beforeChange) beforeChange();
  for (int n = 0; n < series::kSeriesCount; ++n) series[n].Visible = false;
  series[0].MarkChanged();
  std::array<std::size_t, series::kSeriesCount> firstNew{};
  for (int n = 0; n < series::kSeriesCount; ++n) firstNew[static_cast<std::size_t>(n)] = series[n].Count();
  try {
    for (int n = 0; n < series::kSeriesCount; ++n)
      if (totals[static_cast<std::size_t>(n)] > 0) series[n].Grow(totals[static_cast<std::size_t>(n)]);
  } catch (const std::bad_alloc&) {
    for (int n = 0; n < series::kSeriesCount; ++n) series[n].ShrinkTo(firstNew[static_cast<std::size_t>(n)]);
    return ParallelReadResult::LineByLine;
  }
  std::vector<ChunkPlan> plans(chunks);
  {
    ChunkPlan running;
    running.colors = inputs.colors;
    running.next = firstNew;
    for (std::size_t i = 0; i < chunks; ++i) {
      plans[i] = running;
      for (std::size_t n = 0; n < series::kSeriesCount; ++n) running.next[n] += scans[i].counts[n];
      for (const KeyLine& key : scans[i].keys)
        if (key.color) ApplyColorLine(key.text, running.colors);
    }
  }

  // Second pass: every point straight into its place.
  std::vector<char> filled(chunks, 0);
  RunJobs(chunks, threads,
          [&](std::size_t i) {
            filled[i] = FillChunk(data + starts[i], data + starts[i + 1], decimalSeparator, series, lanes,
                                  plans[i], scans[i].counts);
          },
          [&](std::size_t done) { tell(50, done); }, nullptr);
  if (std::find(filled.begin(), filled.end(), 0) != filled.end()) {
    for (int n = 0; n < series::kSeriesCount; ++n) series[n].ShrinkTo(firstNew[static_cast<std::size_t>(n)]);
    return ParallelReadResult::LineByLine;
  }

  // The colour and title lines in file order, as the line-by-line reader applies them.
  for (const ChunkScan& scan : scans) {
    for (const KeyLine& key : scan.keys) {
      if (key.color) {
        ColorLine color;
        if (!ParseColorLine(key.text, color) || !IsChannel(color.channel)) continue;
        const auto value = static_cast<uint32_t>(color.color);
        inputs.colors[static_cast<std::size_t>(color.channel)] = value;
        series[color.channel].ColorEachPoint = false;
        series[color.channel].Color = value;
      } else {
        TitleLine title;
        if (!ParseTitleLine(key.text, title) || !IsChannel(title.channel)) continue;
        const auto n = static_cast<std::size_t>(title.channel);
        inputs.titles[n] = title.title;
        inputs.titled[n] = true;
        series[title.channel].Title = title.title;
      }
    }
  }
  std::vector<int> grown;
  for (int n = 0; n < series::kSeriesCount; ++n) {
    if (totals[static_cast<std::size_t>(n)] == 0) continue;
    inputs.shown[static_cast<std::size_t>(n)] = true;
    series[n].Visible = true;
    series[n].Lane = lanes[static_cast<std::size_t>(n)];
    grown.push_back(n);
  }
  RunJobs(grown.size(), threads,
          [&](std::size_t i) { series[grown[i]].FinishGrow(firstNew[static_cast<std::size_t>(grown[i])]); },
          nullptr, nullptr);
  if (progress) progress(100);
  return ParallelReadResult::Done;
}

}  // namespace velnoris
