#include "engine/data_files.h"

#include "common/errors.h"
#include "series/scale_limits.h"
#include "common/paths.h"
#include "engine/busy_indicator.h"
#include "engine/alarm_detection.h"
#include "engine/core.h"
#include "engine/series_plotting.h"
#include "engine/window_caption.h"

namespace velnoris {

std::vector<ShownInput> ShownInputsOf(const series::ChartSeries& series, const ChannelTable& channels) {
  std::vector<ShownInput> shown;
  for (int n = 0; n < kChannelCount; ++n) {
    if (!series[n].Visible) continue;
    const TInput& input = channels.Inputs[static_cast<std::size_t>(n)];
    shown.push_back({n, input.LineColor, input.Caption, 0});
  }
  int lane = 0;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    ++lane;
    const int stored = series[it->channel].Lane;
    it->lane = stored != 0 ? stored : lane;
  }
  return shown;
}

// A data file of millions of lines takes seconds: past half a second the progress window shows
// the share done.
constexpr uint32_t kShowProgressAfterMs = 500;

void WriteDataFile(Core& core, const std::string& path) {
  BusyIndicator busy(core.platform, core.clock, kShowProgressAfterMs);
  const std::string caption = "Enregistrement de " + ExtractFileName(path) + "...";
  WriteSeriesDataFile(path, core.series, ShownInputsOf(core.series, core.channels),
                      core.decimalSeparator, [&](int percent) { busy.Progress(caption, percent); });
  core.documents.DataFileName = path;
  UpdateWindowCaption(core.windowCaption, core.platform, path);
  core.documents.DataModified = false;
}

std::string NotADataFileText(const std::string& path) {
  return "Le fichier " + PathForText(path) + " n'est pas un fichier de donn\xE9" "es.";
}

namespace {

// A value or a time the chart cannot place (1e308, 1e300 days) is kept but left out of the
// scale, so that the other points stay visible; the user is told how many were left out.
void TellPointsOutOfScale(Core& core, const std::string& path, std::size_t before) {
  const std::size_t after = series::CountPointsOutOfScale(core.series);
  if (after <= before) return;
  const std::size_t n = after - before;
  core.platform.ShowMessage(
      std::to_string(n) + (n == 1 ? " point de " : " points de ") + ExtractFileName(path) +
      (n == 1 ? " est hors de l'\xE9" "chelle du graphique" : " sont hors de l'\xE9" "chelle du graphique") +
      " (valeur ou date d\xE9mesur\xE9" "e) : l'\xE9" "chelle est celle des autres points, " +
      (n == 1 ? "celui-ci n'est pas dessin\xE9." : "ceux-ci ne sont pas dessin\xE9s."));
}

}  // namespace

void ReadDataFile(Core& core, const std::string& path, bool clearFirst) {
  auto& inputs = core.channels.Inputs;
  const std::size_t outOfScaleBefore = clearFirst ? 0 : series::CountPointsOutOfScale(core.series);
  DataFileInputs read;
  for (std::size_t n = 0; n < inputs.size(); ++n) read.colors[n] = inputs[n].LineColor;

  BusyIndicator busy(core.platform, core.clock, kShowProgressAfterMs);
  const std::string caption = "Lecture de " + ExtractFileName(path) + "...";
  // While the file is scanned, before anything changes, "Annuler" leaves the chart as it was.
  DataFileReadControl control;
  control.cancellable = [&busy](bool on) { busy.SetCancellable(on); };
  control.cancelled = [&busy] { return busy.CancelRequested(); };
  const DataFileReadResult result = ReadSeriesDataFile(
      path, core.decimalSeparator, core.series, read,
      [&core, clearFirst] {
        if (clearFirst) ClearAllSeries(core.series, core.channels, core.platform);
        ActAlarmResetCount(core);
        for (TInput& input : core.channels.Inputs) input.InAlarm = 0;
      },
      [&](int percent) { busy.Progress(caption, percent); }, control);
  if (result == DataFileReadResult::WrongHeader) throw Error(NotADataFileText(path));
  if (result == DataFileReadResult::Cancelled) return;

  for (std::size_t n = 0; n < inputs.size(); ++n) {
    inputs[n].LineColor = read.colors[n];
    if (read.titled[n]) inputs[n].Caption = read.titles[n];
    if (read.shown[n]) inputs[n].InputEnabled = 1;
  }
  ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  RepaintChart(core.platform);
  TellPointsOutOfScale(core, path, outOfScaleBefore);
  if (result == DataFileReadResult::Failed) {
    // The lines read before the failure stay in the chart; the chart now matches no file, so
    // the name is kept and the data count as modified.
    core.documents.DataModified = true;
    throw Error(DataFileReadFailure(path));
  }
  core.documents.DataFileName = path;
  UpdateWindowCaption(core.windowCaption, core.platform, path);
  core.documents.DataModified = false;
}

}  // namespace velnoris
