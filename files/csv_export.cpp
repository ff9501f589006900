/*
 * Turns the shown chart series into one CSV table, one row per time, written through an atomic
 * file. WriteCsvTable opens the file, then has a Writer collect the header and the rows as text
 * and pass them on in large pieces. The rows come from a merge that holds one pending point per
 * column, so the series are read in place. Write failures are remembered by the Writer and raised
 * once at its last flush, before the commit.
 */
#include "files/csv_export.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <queue>
#include <string_view>

#include "series/chart_series.h"
#include "common/atomic_file.h"
#include "common/cp1252.h"
#include "common/date_time.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/paths.h"

namespace velnoris {
namespace {

constexpr int kFirstDigitalSeries = 64;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kTimeHeader = "Date et heure";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kValueDecimals = 3;
constexpr std::size_t kFlushSize = 256 * 1024;

// A field as RFC 4180 wants it: quoted, with its quotes doubled, when it holds either
// separator, a quote or a line break.
void AppendField(std::string& out, std::string_view text) {
  // Both separators are tested whatever the format in use. A caption A;"B" comes out as "A;""B""".
  if (text.find_first_of(",;\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendTime(std::string& out, double days) {
  const LocalDateTime t = LocalDateTimeFromDays(days);
  char text[40];
  const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                              t.hour, t.minute, t.second, t.millisecond);
  out.append(text, static_cast<std::size_t>(n));
}

// The value as the data file has it; a value with no fixed form gets the data file's word.
void AppendValue(std::string& out, const series::SeriesPoint& point, const ShownInput& input, char decimalSeparator) {
  // Points are stored raised by their lane: 3.5 on lane 2 is written as 1.500, or 1,500 with a
  // decimal comma. Numbers are never quoted, so the two separators of the format must differ.
  const double value = point.y - input.lane;
  char text[kFixedFormCapacity];
  if (input.channel >= kFirstDigitalSeries) {
    const char* end = std::to_chars(text, text + sizeof text, unsigned{series::DigitalStateFromFileValue(value)}).ptr;
    out.append(text, static_cast<std::size_t>(end - text));
    return;
  }
  const std::size_t n = FormatFixed18Into(text, value, kValueDecimals, decimalSeparator);
  if (n > 0) {
    out.append(text, n);
  } else if (std::isnan(value)) {
    out.append("NAN");
  } else {
    out.append(value < 0 ? "-" : "").append(std::isinf(value) ? "INF" : "OVERFLOW");
  }
}

// The next point of one column, ordered by time, then by column so that a row is filled in
// column order.
struct Head {
  double time;
  std::size_t column;
  bool operator>(const Head& other) const {
    return time != other.time ? time > other.time : column > other.column;
  }
};

// Null for a channel outside the store; its column keeps its caption and stays empty in every row.
const series::Series* SeriesOf(const series::ChartSeries& series, const ShownInput& input) {
  return input.channel >= 0 && input.channel < series::kSeriesCount ? &series[input.channel] : nullptr;
}

class Writer {
 public:
  Writer(AtomicFileWriter& file, const CsvFormat& format) : file_(file), format_(format) {
    out_.reserve(kFlushSize + 4096);
  }
  std::string& Out() { return out_; }
  const CsvFormat& Format() const { return format_; }
  void MaybeFlush() {
    if (out_.size() >= kFlushSize) Flush();
  }
  // A failure sticks: later calls return false even when their own write succeeds or nothing is
  // pending. The text is dropped either way, so the buffer stays bounded. There is no flush on
  // destruction, so the owner must call this last.
  bool Flush() {
    if (!out_.empty() && !file_.Write(out_)) ok_ = false;
    out_.clear();
    return ok_;
  }

 private:
  AtomicFileWriter& file_;
  const CsvFormat format_;
  std::string out_;
  bool ok_ = true;
};

void WriteHeader(Writer& writer, const std::vector<ShownInput>& inputs) {
  std::string& out = writer.Out();
  out.append(kByteOrderMark).append(kTimeHeader);
  for (const ShownInput& input : inputs) {
    out.push_back(writer.Format().fieldSeparator);
    AppendField(out, Cp1252ToUtf8(input.caption));
  }
  out.append(kLineEnd);
}

// A k-way merge over the columns' series: each row takes, from every column whose next point
// has the row's time, that one point.
void WriteRows(Writer& writer, const series::ChartSeries& series, const std::vector<ShownInput>& inputs,
               const CsvTimeRange& range) {
  std::vector<const series::Series*> columns;
  // Per column, the index of its next unread point; the series must not change while rows are
  // written.
  std::vector<std::size_t> next(inputs.size(), 0);
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
  for (std::size_t c = 0; c < inputs.size(); ++c) {
    columns.push_back(SeriesOf(series, inputs[c]));
    if (columns[c] != nullptr) next[c] = columns[c]->LowerBound(range.from);
    if (columns[c] != nullptr && next[c] < columns[c]->Count()) heads.push({columns[c]->Point(next[c]).x, c});
  }
  std::vector<const series::SeriesPoint*> cells(inputs.size(), nullptr);
  std::vector<std::size_t> taken;
  while (!heads.empty() && heads.top().time <= range.to) {
    const double time = heads.top().time;
    taken.clear();
    // A column has at most one head in the queue, and its next one is pushed only after the row is
    // out. With A at times 1, 1, 2 and B at 1, 3, the rows are 1 (A, B), 1 (A alone), 2 (A), 3
    // (B).
    while (!heads.empty() && heads.top().time == time) {
      const std::size_t c = heads.top().column;
      heads.pop();
      cells[c] = &columns[c]->Point(next[c]++);
      taken.push_back(c);
    }
    std::string& out = writer.Out();
    AppendTime(out, time);
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      out.push_back(writer.Format().fieldSeparator);
      if (cells[c] != nullptr) AppendValue(out, *cells[c], inputs[c], writer.Format().decimalSeparator);
    }
    out.append(kLineEnd);
    // Only the cells filled by this row are reset, which leaves all of them null for the next.
    for (std::size_t c : taken) {
      cells[c] = nullptr;
      if (next[c] < columns[c]->Count()) heads.push({columns[c]->Point(next[c]).x, c});
    }
    writer.MaybeFlush();
  }
}

}  // namespace

CsvFormat CsvFormatForDecimalSeparator(char userDecimalSeparator) {
  return userDecimalSeparator == ',' ? CsvFormat{';', ','} : CsvFormat{',', '.'};
}

// Any separator other than ";" gives the "," and "." pair.
CsvFormat CsvFormatForFieldSeparator(char fieldSeparator) {
  return CsvFormatForDecimalSeparator(fieldSeparator == ';' ? ',' : '.');
}

void WriteCsvTable(const series::ChartSeries& series, const std::vector<ShownInput>& inputs, const std::string& path,
                   const CsvFormat& format, const CsvTimeRange& range) {
  // The literal is split because the "e" that follows would otherwise be read as a further hex
  // digit of the escape.
  const std::string failure = "Impossible de cr\xE9" "er le fichier " + PathForText(path);
  AtomicFileWriter file(path);
  if (!file.Open()) throw Error(failure + file.Reason());
  {
    Writer writer(file, format);
    WriteHeader(writer, inputs);
    WriteRows(writer, series, inputs, range);
    // Must succeed before Commit, as it reports any earlier failed write too.
    if (!writer.Flush()) throw Error(failure + file.Reason());
  }
  if (!file.Commit()) throw Error(failure + file.Reason());
}

}  // namespace velnoris
