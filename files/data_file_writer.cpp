// uDataRecord: writes every shown series to a data file. Saved data files and automatic record
// files both come from here.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "files/data_file.h"
#include "common/number_format.h"
#include "common/paths.h"

namespace velnoris {
namespace {

constexpr std::string_view kHeader = "VELNORIS VER 2.0";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kTimeDecimals = 15;
constexpr int kValueDecimals = 3;
constexpr std::size_t kChunkSize = 256 * 1024;


// Collects the file's bytes in a fixed chunk and hands each full chunk to the writer (the
// atomic file, or a text), so that the file is never held whole in memory.
class ChunkedOutput {
 public:
  using Sink = std::function<bool(std::string_view)>;
  explicit ChunkedOutput(Sink sink) : sink_(std::move(sink)), chunk_(kChunkSize) {}

  // Room for at least `n` bytes at the returned position; Commit(n) after writing them.
  char* Reserve(std::size_t n) {
    if (used_ + n > chunk_.size()) {
      Flush();
      if (n > chunk_.size()) chunk_.resize(n);
    }
    return chunk_.data() + used_;
  }
  void Commit(std::size_t n) { used_ += n; }
  void Append(std::string_view text) {
    std::memcpy(Reserve(text.size()), text.data(), text.size());
    Commit(text.size());
  }
  // False once any write has failed.
  bool Flush() {
    if (used_ > 0 && !sink_(std::string_view(chunk_.data(), used_))) ok_ = false;
    used_ = 0;
    return ok_;
  }

 private:
  Sink sink_;
  std::vector<char> chunk_;  // owned
  std::size_t used_ = 0;
  bool ok_ = true;
};

// A number field. Values without a fixed form (not finite, or of magnitude 1e18 or more) are
// written as words that no float reader accepts, so that reading the file back skips that one
// line instead of reading a wrong number.
char* WriteNumber(char* p, double value, int decimals, char separator) {
  const std::size_t n = FormatFixed18Into(p, value, decimals, separator);
  if (n > 0) return p + n;
  std::string_view word = std::isnan(value) ? "NAN" : std::isinf(value) ? "INF" : "OVERFLOW";
  if (!std::isnan(value) && value < 0) *p++ = '-';
  std::memcpy(p, word.data(), word.size());
  return p + word.size();
}

// "%3s" of the channel number: right-aligned in 3 characters.
char* WritePaddedChannel(char* p, int channel) {
  p[0] = channel >= 100 ? static_cast<char>('0' + channel / 100) : ' ';
  p[1] = channel >= 10 ? static_cast<char>('0' + channel / 10 % 10) : ' ';
  p[2] = static_cast<char>('0' + channel % 10);
  return p + 3;
}

// A caption as its title line carries it: a CR or LF (a plug-in label may hold any byte) would
// cut the line and make its rest a line of its own, so each becomes a space.
void AppendCaption(ChunkedOutput& out, std::string_view caption) {
  char* p = out.Reserve(caption.size());
  for (char c : caption) *p++ = (c == '\r' || c == '\n') ? ' ' : c;
  out.Commit(caption.size());
}

void WriteKeyLines(ChunkedOutput& out, const std::vector<ShownInput>& shown) {
  char line[64];
  for (const ShownInput& input : shown) {
    const auto color = static_cast<int32_t>(input.color);
    std::memcpy(line, "COLOR_", 6);
    char* p = WritePaddedChannel(line + 6, input.channel);
    *p++ = '=';
    p = std::to_chars(p, line + sizeof line, color).ptr;
    out.Append(std::string_view(line, static_cast<std::size_t>(p - line)));
    out.Append(kLineEnd);
  }
  for (const ShownInput& input : shown) {
    std::memcpy(line, "TITLE_", 6);
    char* p = WritePaddedChannel(line + 6, input.channel);
    *p++ = '=';
    out.Append(std::string_view(line, static_cast<std::size_t>(p - line)));
    AppendCaption(out, input.caption);
    out.Append(kLineEnd);
  }
}

// "%d;<time>;<value>;" for every point, shown channels from 127 down; the value written is the
// stored one less the channel's lane at the time of writing. `All` is the series store or
// snapshots of it: both give Count() and Point(i) for each channel.
const series::Series& SeriesOf(const series::ChartSeries& all, int n) { return all[n]; }
const series::PointSnapshot& SeriesOf(const series::SeriesSnapshots& all, int n) {
  return all[static_cast<std::size_t>(n)];
}

template <typename All>
void WriteDataLines(ChunkedOutput& out, const All& all, const std::vector<ShownInput>& shown,
                    char separator, const std::function<void(int percent)>& progress) {
  std::size_t done = 0;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (progress) progress(static_cast<int>(done++ * 100 / shown.size()));
    const int n = it->channel;
    const int lane = it->lane;
    const auto& series = SeriesOf(all, n);
    const std::size_t count = series.Count();
    for (std::size_t i = 0; i < count; ++i) {
      const series::SeriesPoint& point = series.Point(i);
      char* const start = out.Reserve(kLongestDataLine);
      char* p = std::to_chars(start, start + 4, n).ptr;
      *p++ = ';';
      p = WriteNumber(p, point.x, kTimeDecimals, separator);
      *p++ = ';';
      p = WriteNumber(p, point.y - lane, kValueDecimals, separator);
      *p++ = ';';
      *p++ = '\r';
      *p++ = '\n';
      out.Commit(static_cast<std::size_t>(p - start));
    }
  }
}

template <typename All>
bool WriteContent(AtomicFileWriter& file, const All& series, const std::vector<ShownInput>& shown,
                  char decimalSeparator, const std::function<void(int percent)>& progress) {
  ChunkedOutput out([&file](std::string_view bytes) { return file.Write(bytes); });
  out.Append(kHeader);
  out.Append(kLineEnd);
  WriteKeyLines(out, shown);
  WriteDataLines(out, series, shown, decimalSeparator, progress);
  return out.Flush();
}

}  // namespace

bool WriteSeriesData(AtomicFileWriter& file, const series::ChartSeries& series,
                     const std::vector<ShownInput>& shown, char decimalSeparator,
                     const std::function<void(int percent)>& progress) {
  return WriteContent(file, series, shown, decimalSeparator, progress);
}

bool WriteSeriesData(AtomicFileWriter& file, const series::SeriesSnapshots& series,
                     const std::vector<ShownInput>& shown, char decimalSeparator) {
  return WriteContent(file, series, shown, decimalSeparator, nullptr);
}

std::string DataFileHeaderText(const std::vector<ShownInput>& shown) {
  std::string text;
  ChunkedOutput out([&text](std::string_view bytes) {
    text.append(bytes);
    return true;
  });
  out.Append(kHeader);
  out.Append(kLineEnd);
  WriteKeyLines(out, shown);
  out.Flush();
  return text;
}

std::size_t FormatDataLine(char* out, int channel, double time, double value, char decimalSeparator) {
  char* p = std::to_chars(out, out + 4, channel).ptr;
  *p++ = ';';
  p = WriteNumber(p, time, kTimeDecimals, decimalSeparator);
  *p++ = ';';
  p = WriteNumber(p, value, kValueDecimals, decimalSeparator);
  *p++ = ';';
  *p++ = '\r';
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

std::string DataFileWriteFailure(const std::string& path) {
  return "Impossible de cr\xE9" "er le fichier " + PathForText(path);
}

void WriteSeriesDataFile(const std::string& path, const series::ChartSeries& series,
                         const std::vector<ShownInput>& shown, char decimalSeparator,
                         const std::function<void(int percent)>& progress) {
  AtomicFileWriter file(path);
  if (!file.Open() || !WriteSeriesData(file, series, shown, decimalSeparator, progress) ||
      !file.Commit())
    throw Error(DataFileWriteFailure(path) + file.Reason());
}

}  // namespace velnoris
