// uDataRead: reads a data file into the series store, replacing what is shown (Open) or merging
// with it (Insert). The file is read as a stream of lines, never held whole in memory.
#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "series/chart_series.h"
#include "common/bounded_read.h"
#include "common/errors.h"
#include "files/data_file.h"
#include "files/data_line_reader.h"
#include "files/parallel_data_read.h"
#include "common/paths.h"

namespace velnoris {
namespace {

constexpr std::string_view kHeader = "VELNORIS VER 2.0";
constexpr int kFirstDigitalSeries = 64;

bool IsChannel(int channel) { return channel >= 0 && channel < series::kSeriesCount; }

// The reading state of the data lines: each channel keeps the lane it got when its first line
// showed its series, so a file keeping each channel's lines together (as the writer does) and
// one of interleaved lines (the continuous log, a tick after the other) both give every
// channel back its lane.
struct PlotState {
  int count = 0;
  std::array<int, series::kSeriesCount> lanes{};
};

// A point the series cannot take (no memory, no place in time) is dropped, as the chart has
// always done with a point it failed to add.
void AddPoint(series::Series& series, double time, double y, uint32_t color) {
  try {
    series.Add(time, y, color);
  } catch (const std::bad_alloc&) {
  }
}

// Lines naming a channel outside 0..127 are skipped like any malformed line.
void ApplyLine(std::string_view line, char separator, series::ChartSeries& all, DataFileInputs& inputs,
               PlotState& state, TitleLine& title) {
  if (line.starts_with("COLOR_")) {
    ColorLine color;
    if (!ParseColorLine(line, color) || !IsChannel(color.channel)) return;
    const auto value = static_cast<uint32_t>(color.color);
    inputs.colors[static_cast<std::size_t>(color.channel)] = value;
    series::Series& series = all[color.channel];
    series.ColorEachPoint = false;
    series.Color = value;
  } else if (line.starts_with("TITLE_")) {
    if (!ParseTitleLine(line, title) || !IsChannel(title.channel)) return;
    const auto n = static_cast<std::size_t>(title.channel);
    inputs.titles[n] = title.title;
    inputs.titled[n] = true;
    all[title.channel].Title = title.title;
  } else {
    DataLine data;
    if (!ParseDataLine(line, separator, data) || !IsChannel(data.channel)) return;
    const auto n = static_cast<std::size_t>(data.channel);
    series::Series& series = all[data.channel];
    if (!series.Visible) {
      inputs.shown[n] = true;
      series.Visible = true;
      state.lanes[n] = ++state.count;
    }
    series.Lane = state.lanes[n];
    const double level = data.channel < kFirstDigitalSeries
                             ? data.value
                             : series::DigitalLevel(series::DigitalStateFromFileValue(data.value));
    AddPoint(series, data.time, state.lanes[n] + level, inputs.colors[n]);
  }
}

// Why a data file could not be opened: no regular file (a FIFO, a device...), or the system refused.
std::string DataFileOpenFailure(const DataLineReader& reader, const std::string& path) {
  return reader.NotRegular() ? BoundedReadRefusal(BoundedReadOutcome::NotRegular, path, 0)
                             : "Impossible d'ouvrir le fichier " + PathForText(path);
}

}  // namespace

// The system's own error text is left out: it may come in the locale's encoding, not cp1252.
std::string DataFileReadFailure(const std::string& path) { return "Impossible de lire le fichier " + PathForText(path); }

bool HasDataFileHeader(const std::string& path) {
  DataLineReader reader;
  if (!reader.Open(path)) throw Error(DataFileOpenFailure(reader, path));
  std::string_view line;
  const DataLineReader::Result result = reader.Next(line);
  if (result == DataLineReader::Result::Error) throw Error(DataFileReadFailure(path));
  if (result == DataLineReader::Result::End) throw Error("Le fichier " + PathForText(path) + " est vide.");
  return result == DataLineReader::Result::Line && line == kHeader;
}

DataFileReadResult ReadSeriesDataFile(const std::string& path, char decimalSeparator,
                                      series::ChartSeries& series, DataFileInputs& inputs,
                                      const std::function<void()>& beforeChange,
                                      const DataFileProgress& progress,
                                      const DataFileReadControl& control) {
  DataLineReader reader;
  if (!reader.Open(path)) throw Error(DataFileOpenFailure(reader, path));

  // Nothing may change before the header has been seen whole and right.
  std::string_view line;
  DataLineReader::Result result = reader.Next(line);
  if (result == DataLineReader::Result::Error) throw Error(DataFileReadFailure(path));
  if (result == DataLineReader::Result::End) throw Error("Le fichier " + PathForText(path) + " est vide.");
  // A first line too long to keep is not the header either.
  if (result == DataLineReader::Result::TooLong || line != kHeader) return DataFileReadResult::WrongHeader;

  // A large file is read on several threads, the same lines giving the same points.
  bool changed = false;
  if (reader.FileSize() >= control.parallelFrom) {
    switch (ReadDataLinesInParallel(reader.Descriptor(), reader.Position(), decimalSeparator, series,
                                    inputs, beforeChange, progress, control)) {
      case ParallelReadResult::Done: return DataFileReadResult::Complete;
      case ParallelReadResult::Cancelled: return DataFileReadResult::Cancelled;
      case ParallelReadResult::LineByLine: changed = true; break;
      case ParallelReadResult::Unavailable: break;
    }
  }
  if (!changed) {
    if (beforeChange) beforeChange();
    for (int n = 0; n < series::kSeriesCount; ++n) series[n].Visible = false;
    series[0].MarkChanged();
  }

  {
    // Points earlier than a series' last one are merged in when the batch ends.
    // Ended however the reading ends, so that no later point is set aside for a merge that
    // never comes.
    const series::ChartSeriesBatch batch(series);
    PlotState state;
    TitleLine title;  // reused: its text keeps its memory from line to line
    uint32_t lines = 0;
    // A line too long to keep is malformed: skipped like the others.
    while ((result = reader.Next(line)) == DataLineReader::Result::Line ||
           result == DataLineReader::Result::TooLong) {
      if (result == DataLineReader::Result::Line)
        ApplyLine(line, decimalSeparator, series, inputs, state, title);
      if (progress && (++lines & 0xFFFF) == 0 && reader.FileSize() > 0)
        progress(static_cast<int>(std::min<uint64_t>(100, reader.BytesRead() * 100 / reader.FileSize())));
    }
  }
  return result == DataLineReader::Result::Error ? DataFileReadResult::Failed
                                                 : DataFileReadResult::Complete;
}

}  // namespace velnoris
