#include "engine/given_files.h"

#include "common/errors.h"
#include "common/paths.h"
#include "engine/chart_commands.h"
#include "engine/config_commands.h"
#include "engine/core.h"
#include "engine/data_commands.h"
#include "engine/data_files.h"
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
  if (!core.channels.DataModified) return true;
  switch (AskSaveData(core)) {
    case Answer::Cancel: return false;
    case Answer::No: return true;
    case Answer::Yes: return ShowingFailure(core, [&] { ActDataSave(core); }) && !core.channels.DataModified;
  }
  return false;
}

void OpenData(Core& core, const std::vector<std::string>& files) {
  if (files.empty() || !DataMayBeReplaced(core)) return;
  if (ShowingFailure(core, [&] { ReadDataFile(core, files.front(), true); })) {
    NoteFileUsed(core, files.front(), GivenFileKind::Data);
    ActChartZoomReset(core);
  } else {
    ForgetIfGone(core, files.front());
  }
  if (files.size() == 1) return;
  for (std::size_t i = 1; i < files.size(); ++i) {
    if (ShowingFailure(core, [&] { ReadDataFile(core, files[i], false); })) {
      NoteFileUsed(core, files[i], GivenFileKind::Data);
    } else {
      ForgetIfGone(core, files[i]);
    }
  }
  // Merged data are a new file, as after Insert.
  core.channels.DataFileName = kNewDataFileName;
  UpdateWindowCaption(core, kNewDataFileName);
  core.channels.DataModified = true;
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
  if (core.channels.CaptureRunning) {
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

void NoteFileUsed(Core& core, const std::string& path, GivenFileKind kind) {
  AddRecentFile(core.recentFiles, path);
  std::string folder = ExtractFilePath(path);
  if (folder.empty()) return;
  (kind == GivenFileKind::Data ? core.recentFiles.dataFolder : core.recentFiles.configFolder) = folder;
}

std::string DialogFolder(const Core& core, GivenFileKind kind) {
  if (kind == GivenFileKind::Data)
    return core.recentFiles.dataFolder.empty() ? core.channels.RecordsDir : core.recentFiles.dataFolder;
  return core.recentFiles.configFolder;
}

}  // namespace velnoris
