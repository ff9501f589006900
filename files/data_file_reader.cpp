// uDataRead: reads a data file into the chart, replacing what is shown (Open) or merging with
// it (Insert). The file is read as a stream of lines, never held whole in memory.
#include <new>
#include <string>
#include <string_view>

#include "chart/chart_series.h"
#include "common/errors.h"
#include "engine/alarm_detection.h"
#include "engine/core.h"
#include "engine/window_caption.h"
#include "files/data_file.h"
#include "files/data_line_reader.h"

namespace velnoris {
namespace {

constexpr std::string_view kHeader = "VELNORIS VER 2.0";

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCount; }

// The reading state of the data lines: the lane is the one given to the most recently shown
// series, not looked up per channel, so a file keeping each channel's lines together (as the
// writer does) gives every channel back its lane.
struct PlotState {
  int count = 0;
  int lane = 0;
};

// Lines naming a channel outside 0..127 are skipped like any malformed line.
void ApplyLine(Core& core, std::string_view line, PlotState& state, TitleLine& title) {
  if (line.starts_with("COLOR_")) {
    ColorLine color;
    if (!ParseColorLine(line, color) || !IsChannel(color.channel)) return;
    const auto value = static_cast<uint32_t>(color.color);
    core.channels.Inputs[static_cast<std::size_t>(color.channel)].LineColor = value;
    Series& series = core.series[color.channel];
    series.ColorEachPoint = false;
    series.Color = value;
  } else if (line.starts_with("TITLE_")) {
    if (!ParseTitleLine(line, title) || !IsChannel(title.channel)) return;
    core.channels.Inputs[static_cast<std::size_t>(title.channel)].Caption = title.title;
    core.series[title.channel].Title = title.title;
  } else {
    DataLine data;
    if (!ParseDataLine(line, core.decimalSeparator, data) || !IsChannel(data.channel)) return;
    Series& series = core.series[data.channel];
    if (!series.Visible) {
      core.channels.Inputs[static_cast<std::size_t>(data.channel)].InputEnabled = 1;
      series.Visible = true;
      state.lane = ++state.count;
    }
    if (data.channel < kFirstDigitalChannel) {
      PlotAnalogPoint(core, data.channel, state.lane, data.value, data.time);
    } else {
      PlotDigitalPoint(core, data.channel, state.lane, DigitalStateFromFileValue(data.value), data.time);
    }
  }
}

// Ends the batches of every series however the reading ends, so that no later point can be
// set aside for a merge that never comes.
class SeriesBatch {
 public:
  explicit SeriesBatch(Core& core) : core_(core) {
    for (int n = 0; n < kChannelCount; ++n) core_.series[n].BeginBatch();
  }
  ~SeriesBatch() {
    for (int n = 0; n < kChannelCount; ++n) {
      try {
        core_.series[n].EndBatch();
      } catch (const std::bad_alloc&) {  // the set-aside points are lost, the series stays whole
      }
    }
  }
  SeriesBatch(const SeriesBatch&) = delete;
  SeriesBatch& operator=(const SeriesBatch&) = delete;

 private:
  Core& core_;
};

// The system's own error text is left out: it may come in the locale's encoding, not cp1252.
std::string ReadFailure(const std::string& path) { return "Impossible de lire le fichier " + path; }

}  // namespace

void ReadDataFile(Core& core, const std::string& path, bool clearFirst) {
  DataLineReader reader;
  if (!reader.Open(path)) throw Error("Impossible d'ouvrir le fichier " + path);

  // Nothing may change before the header has been seen whole and right.
  std::string_view line;
  DataLineReader::Result result = reader.Next(line);
  if (result == DataLineReader::Result::Error) throw Error(ReadFailure(path));
  if (result == DataLineReader::Result::End) throw Error("Le fichier " + path + " est vide.");
  // A first line too long to keep is not the header either.
  if (result == DataLineReader::Result::TooLong || line != kHeader) return;

  if (clearFirst) ClearAllSeries(core);
  ActAlarmResetCount(core);
  for (int n = 0; n < kChannelCount; ++n) {
    core.series[n].Visible = false;
    core.channels.Inputs[static_cast<std::size_t>(n)].InAlarm = 0;
  }

  {
    // Points earlier than a series' last one are merged in when the batch ends.
    const SeriesBatch batch(core);
    PlotState state;
    TitleLine title;  // reused: its text keeps its memory from line to line
    // A line too long to keep is malformed: skipped like the others.
    while ((result = reader.Next(line)) == DataLineReader::Result::Line ||
           result == DataLineReader::Result::TooLong) {
      if (result == DataLineReader::Result::Line) ApplyLine(core, line, state, title);
    }
  }
  ReinitSeries(core);
  RepaintChart(core);
  if (result == DataLineReader::Result::Error) {
    // The lines read before the failure stay in the chart; the chart now matches no file, so
    // the name is kept and the data count as modified.
    core.channels.DataModified = true;
    throw Error(ReadFailure(path));
  }
  core.channels.DataFileName = path;
  UpdateWindowCaption(core, path);
  core.channels.DataModified = false;
}

}  // namespace velnoris
