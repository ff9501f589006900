#include "engine/given_files.h"

#include <optional>

#include "common/errors.h"
#include "common/paths.h"
#include "engine/chart_commands.h"
#include "engine/config_commands.h"
#include "engine/core.h"
#include "engine/data_commands.h"
#include "engine/data_files.h"
#include "engine/series_plotting.h"
#include "engine/window_caption.h"

namespace velnoris {
namespace {

// A file that has gone leaves the recent files once it failed to open.
void ForgetIfGone(Core& core, const std::string& path) {
  if (!FileExists(path)) RemoveRecentFile(core.recentFiles, path);
}

// Runs one file's step; its failure is shown and the caller goes on with the next file.
template <typename Step>
bool ShowingFailure(Core& core, Step step) {
  try {
    step();
    return true;
  } catch (const SilentAbort&) {
    return false;  // its message was shown
  } catch (const Error& error) {
    core.platform.ShowErrorBox(error.Text());
    return false;
  }
}

void OpenConfig(Core& core, const std::string& path) {
  if (!ShowingFailure(core, [&] { OpenInputConfig(core, path); })) ForgetIfGone(core, path);
}

// Modified data: the question of the Open command. False when the user cancelled.
bool DataMayBeReplaced(Core& core) {
  if (!core.documents.DataModified) return true;
  switch (AskSaveData(core.platform)) {
    case Answer::Cancel: return false;
    case Answer::No: return true;
    case Answer::Yes: return ShowingFailure(core, [&] { ActDataSave(core); }) && !core.documents.DataModified;
  }
  return false;
}

// The first file that opens replaces the chart, so a file that failed before it leaves no earlier
// data mixed with it; the files after it are merged. Two files read or more make a new file.
void OpenData(Core& core, const std::vector<std::string>& files) {
  if (files.empty() || !DataMayBeReplaced(core)) return;
  std::size_t read = 0;
  std::optional<series::ChartSeriesBatch> batch;  // one merge for the files after the first, as Insert
  for (const std::string& file : files) {
    const bool first = read == 0;
    if (!first && !batch) batch.emplace(core.series);
    if (ShowingFailure(core, [&] { ReadDataFile(core, file, first); })) {
      NoteFileUsed(core.recentFiles, file, GivenFileKind::Data);
      if (first) ActChartZoomReset(core);
      ++read;
    } else {
      ForgetIfGone(core, file);
    }
  }
  if (!batch) return;
  batch.reset();
  ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  if (read < 2) return;
  // Merged data are a new file, as after Insert.
  core.documents.DataFileName = kNewDataFileName;
  UpdateWindowCaption(core.windowCaption, core.platform, kNewDataFileName);
  core.documents.DataModified = true;
}

}  // namespace

GivenFileKind KindOfGivenFile(const std::string& path) {
  const std::string name = ExtractFileName(path);
  return name.size() > 4 && AsciiEqualIgnoreCase(std::string_view(name).substr(name.size() - 4), ".hwc")
             ? GivenFileKind::Config
             : GivenFileKind::Data;
}

void OpenGivenFiles(Core& core, const std::vector<std::string>& files) {
  if (files.empty()) return;
  if (core.capture.CaptureRunning) {
    core.platform.ShowMessage(kNoFilesDuringCapture);
    return;
  }
  std::vector<std::string> data;
  for (const std::string& file : files) {
    if (KindOfGivenFile(file) == GivenFileKind::Config) {
      OpenConfig(core, file);
    } else {
      data.push_back(file);
    }
  }
  OpenData(core, data);
}

void NoteFileUsed(RecentFiles& recent, const std::string& path, GivenFileKind kind) {
  AddRecentFile(recent, path);
  std::string folder = ExtractFilePath(path);
  if (folder.empty()) return;
  (kind == GivenFileKind::Data ? recent.dataFolder : recent.configFolder) = folder;
}

std::string DialogFolder(const RecentFiles& recent, const ProgramPaths& paths, GivenFileKind kind) {
  if (kind == GivenFileKind::Data)
    return recent.dataFolder.empty() ? paths.RecordsDir : recent.dataFolder;
  return recent.configFolder;
}

}  // namespace velnoris
