// uDataRead: reads a data file into the series store, replacing what is shown (Open) or merging
// with it (Insert). The file is read as a stream of lines, never held whole in memory.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "chart/chart_series.h"
#include "common/bounded_read.h"
#include "common/errors.h"
#include "files/data_file.h"
#include "files/data_line_reader.h"
#include "common/paths.h"

namespace velnoris {
namespace {

constexpr std::string_view kHeader = "VELNORIS VER 2.0";
constexpr int kFirstDigitalSeries = 64;

bool IsChannel(int channel) { return channel >= 0 && channel < kSeriesCount; }

// The reading state of the data lines: the lane is the one given to the most recently shown
// series, not looked up per channel, so a file keeping each channel's lines together (as the
// writer does) gives every channel back its lane.
struct PlotState {
  int count = 0;
  int lane = 0;
};

// A point the series cannot take (no memory, no place in time) is dropped, as the chart has
// always done with a point it failed to add.
void AddPoint(Series& series, double time, double y, uint32_t color) {
  try {
    series.Add(time, y, color);
  } catch (const std::bad_alloc&) {
  }
}

// Lines naming a channel outside 0..127 are skipped like any malformed line.
void ApplyLine(std::string_view line, char separator, ChartSeries& all, DataFileInputs& inputs,
               PlotState& state, TitleLine& title) {
  if (line.starts_with("COLOR_")) {
    ColorLine color;
    if (!ParseColorLine(line, color) || !IsChannel(color.channel)) return;
    const auto value = static_cast<uint32_t>(color.color);
    inputs.colors[static_cast<std::size_t>(color.channel)] = value;
    Series& series = all[color.channel];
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
    Series& series = all[data.channel];
    if (!series.Visible) {
      inputs.shown[n] = true;
      series.Visible = true;
      state.lane = ++state.count;
    }
    series.Lane = state.lane;
    const double level = data.channel < kFirstDigitalSeries
                             ? data.value
                             : DigitalLevel(DigitalStateFromFileValue(data.value));
    AddPoint(series, data.time, state.lane + level, inputs.colors[n]);
  }
}

// Ends the batches of every series however the reading ends, so that no later point can be
// set aside for a merge that never comes.
class SeriesBatch {
 public:
  explicit SeriesBatch(ChartSeries& series) : series_(series) {
    for (int n = 0; n < kSeriesCount; ++n) series_[n].BeginBatch();
  }
  ~SeriesBatch() {
    for (int n = 0; n < kSeriesCount; ++n) {
      try {
        series_[n].EndBatch();
      } catch (const std::bad_alloc&) {  // the set-aside points are lost, the series stays whole
      }
    }
  }
  SeriesBatch(const SeriesBatch&) = delete;
  SeriesBatch& operator=(const SeriesBatch&) = delete;

 private:
  ChartSeries& series_;
};

}  // namespace

// The system's own error text is left out: it may come in the locale's encoding, not cp1252.
std::string DataFileReadFailure(const std::string& path) { return "Impossible de lire le fichier " + PathForText(path); }

bool HasDataFileHeader(const std::string& path) {
  DataLineReader reader;
  if (!reader.Open(path)) throw Error("Impossible d'ouvrir le fichier " + PathForText(path));
  std::string_view line;
  const DataLineReader::Result result = reader.Next(line);
  if (result == DataLineReader::Result::Error) throw Error(DataFileReadFailure(path));
  if (result == DataLineReader::Result::End) throw Error("Le fichier " + PathForText(path) + " est vide.");
  return result == DataLineReader::Result::Line && line == kHeader;
}

DataFileReadResult ReadSeriesDataFile(const std::string& path, char decimalSeparator,
                                      ChartSeries& series, DataFileInputs& inputs,
                                      const std::function<void()>& beforeChange,
                                      const DataFileProgress& progress) {
  DataLineReader reader;
  if (!reader.Open(path)) {
    throw Error(reader.NotRegular() ? BoundedReadRefusal(BoundedReadOutcome::NotRegular, path, 0)
                                    : "Impossible d'ouvrir le fichier " + PathForText(path));
  }

  // Nothing may change before the header has been seen whole and right.
  std::string_view line;
  DataLineReader::Result result = reader.Next(line);
  if (result == DataLineReader::Result::Error) throw Error(DataFileReadFailure(path));
  if (result == DataLineReader::Result::End) throw Error("Le fichier " + PathForText(path) + " est vide.");
  // A first line too long to keep is not the header either.
  if (result == DataLineReader::Result::TooLong || line != kHeader) return DataFileReadResult::WrongHeader;

  if (beforeChange) beforeChange();
  for (int n = 0; n < kSeriesCount; ++n) series[n].Visible = false;
  series[0].MarkChanged();

  {
    // Points earlier than a series' last one are merged in when the batch ends.
    const SeriesBatch batch(series);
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
