/*
 * Feeds the samples of a capture to a log writer and reports the writer's failures.
 * BeginContinuousLog resets the shared ContinuousLog and starts the writer; LogTick asks for a new
 * file when the shown inputs have changed, then pushes one row of values; EndContinuousLog stops
 * the writer and shows the failure kept. Ticks and the end do nothing unless the start has set the
 * active flag.
 */
#include "engine/continuous_log.h"

#include "series/chart_series.h"
#include "common/paths.h"
#include "engine/core.h"
#include "engine/capture_loop.h"

namespace velnoris {
namespace {

// The header of the inputs drawn now differs from the current file's: another set of inputs,
// or a caption or colour changed (the legend opens the input dialog during a capture).
bool SameInputs(const std::vector<ShownInput>& a, const Core& core, const ActiveRanges& ranges,
                std::size_t& drawn) {
  std::size_t i = 0;
  drawn = 0;
  for (int n = 0; n < series::kSeriesCount; ++n) {
    const TInput& input = core.channels.Inputs[static_cast<std::size_t>(n)];
    if (!IsInputActive(n, ranges) || input.InputEnabled == 0) continue;
    ++drawn;
    // The described list and the channels are walked together, i being the next entry expected.
    // With channels 0 and 2 described and 0, 1 and 2 now shown, channel 1 meets the entry for 2
    // and the lists differ.
    if (i >= a.size() || a[i].channel != n || a[i].color != input.LineColor || a[i].caption != input.Caption)
      return false;
    ++i;
  }
  // Catches inputs that have gone from the end: with 0 and 2 described and only 0 shown, i stops
  // at 1 while the size is 2.
  return i == a.size();
}

// Uses the same filter and the same ascending order as SameInputs, which depends on both to match
// entry by entry.
std::vector<ShownInput> DrawnInputs(const Core& core, const ActiveRanges& ranges) {
  std::vector<ShownInput> inputs;
  for (int n = 0; n < series::kSeriesCount; ++n) {
    const TInput& input = core.channels.Inputs[static_cast<std::size_t>(n)];
    if (IsInputActive(n, ranges) && input.InputEnabled != 0)
      inputs.push_back({n, input.LineColor, input.Caption, 0});
  }
  return inputs;
}

}  // namespace

std::string DefaultLogFolder(const std::string& recordsDir) {
  // The records folder's parent: the program's folder, or the user's data folder.
  std::string records = recordsDir;
  while (!records.empty() && records.back() == '/') records.pop_back();
  return ExtractFilePath(records) + "Logs/";
}

std::string LogFolderOf(const TAppSettings& settings, const ProgramPaths& paths) {
  std::string folder = settings.LogFolder;
  if (folder.empty()) folder = DefaultLogFolder(paths.RecordsDir);
  // The folder cannot be empty here, because the default ends in "Logs/", so back() is valid.
  if (folder.back() != '/') folder += '/';
  return folder;
}

void BeginContinuousLog(ContinuousLog& log, const TAppSettings& settings, const ProgramPaths& paths,
                        char decimalSeparator) {
  log.active = settings.LogContinuous;
  log.inputs.clear();
  // Makes the first tick call NewFile even when no input is shown: the cleared list would
  // otherwise compare equal to an empty set.
  log.described = false;
  log.failing = false;
  log.failure.reset();
  if (!log.active) return;
  const std::string folder = LogFolderOf(settings, paths);
  // A folder that cannot be made is told by the writer's first file, the capture goes on.
  if (!DirectoryExists(folder)) ForceFolderPath(folder, nullptr);
  LogOptions options;
  options.folder = folder;
  // Any setting other than "hour" rolls by day.
  options.roll = settings.LogRollEvery == "hour" ? LogRoll::Hour : LogRoll::Day;
  options.keepDays = settings.LogKeepDays;
  options.decimalSeparator = decimalSeparator;
  options.retryMs = log.retryMs;
  log.writer.Start(options);
}

void LogTick(Core& core) {
  ContinuousLog& log = core.continuousLog;
  if (!log.active) return;
  const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);
  std::size_t drawn = 0;
  if (!log.described || !SameInputs(log.inputs, core, ranges, drawn)) {
    log.inputs = DrawnInputs(core, ranges);
    log.writer.NewFile(log.inputs);
    log.described = true;
  }
  // From channel 127 down, as the data lines of a file go.
  double values[series::kSeriesCount];
  std::size_t count = 0;
  // Inputs 0, 2 and 70 give values in the order 70, 2, 0, the reverse of the list given to
  // NewFile. The list holds a channel once at most, so the array cannot overflow.
  for (auto it = log.inputs.rbegin(); it != log.inputs.rend(); ++it) {
    const TInput& input = core.channels.Inputs[static_cast<std::size_t>(it->channel)];
    values[count++] = it->channel < kFirstDigitalChannel ? input.ActualValue : series::DigitalLevel(input.ActualState);
  }
  log.writer.Push(core.capture.SampleTime, values, count);

  // Acts only on a change of state, so the panel is not redrawn at each tick. The first failure
  // text is kept and later ones are dropped.
  if (log.writer.Failing() != log.failing) {
    log.failing = !log.failing;
    if (auto text = log.writer.TakeFailure(); text && !log.failure) log.failure = std::move(text);
    UpdateCaptureStatePanel(core.statusPanels, core.capture, log, core.publishing.note);
  }
}

void EndContinuousLog(Core& core) {
  ContinuousLog& log = core.continuousLog;
  if (!log.active) return;
  // Stopped before the failure is taken, so that an error in the last writes is reported too.
  log.writer.Stop();
  log.active = false;
  if (auto text = log.writer.TakeFailure(); text && !log.failure) log.failure = std::move(text);
  log.failing = false;
  UpdateCaptureStatePanel(core.statusPanels, core.capture, log, core.publishing.note);
  if (log.failure) {
    // The text is moved out and the field cleared before the box opens, since moving from an
    // optional's value does not empty it.
    std::string text = std::move(*log.failure);
    log.failure.reset();
    core.platform.ShowErrorBox(text);
  }
}

const char* ContinuousLogNote(const ContinuousLog& log) {
  return log.failing ? " (journal interrompu)" : "";
}

}  // namespace velnoris
