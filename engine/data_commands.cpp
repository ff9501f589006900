#include "engine/data_commands.h"

#include "common/errors.h"
#include "common/paths.h"
#include "engine/chart_commands.h"
#include "engine/core.h"
#include "engine/busy_indicator.h"
#include "engine/data_files.h"
#include "engine/series_plotting.h"
#include "engine/given_files.h"
#include "engine/window_caption.h"

namespace velnoris {
namespace {

constexpr uint32_t kShowInsertProgressAfterMs = 500;

FileDialogRequest DataFileRequest(const Core& core, bool multiSelect) {
  FileDialogRequest request;
  request.filter = kDataFileFilter;
  request.defaultExtension = "dat";
  request.initialDir = DialogFolder(core.recentFiles, core.paths, GivenFileKind::Data);
  request.multiSelect = multiSelect;
  return request;
}

// Modified data about to be replaced: the question of the closing rules. False when they must
// stay (Cancel, or Yes and then no file written).
bool MayReplaceModifiedData(Core& core) {
  if (!core.documents.DataModified) return true;
  switch (AskSaveData(core.platform)) {
    case Answer::Yes:
      ActDataSave(core);
      return !core.documents.DataModified;
    case Answer::No: return true;
    case Answer::Cancel: break;
  }
  return false;
}

}  // namespace

void ActDataOpen(Core& core) {
  const auto files = core.platform.ChooseOpenFiles(DataFileRequest(core, false));
  if (files.empty()) return;
  // A file that is not a data file would replace nothing: said before any question.
  if (!HasDataFileHeader(files.front())) throw Error(NotADataFileText(files.front()));
  if (!MayReplaceModifiedData(core)) return;
  ReadDataFile(core, files.front(), true);
  NoteFileUsed(core.recentFiles, files.front(), GivenFileKind::Data);
  ActChartZoomReset(core);
}

// A cancelled dialog leaves the data and their name as they were. Every file is checked before
// any is merged, so one that is not a data file changes nothing.
void ActDataInsert(Core& core) {
  const auto files = core.platform.ChooseOpenFiles(DataFileRequest(core, true));
  if (files.empty()) return;
  for (const std::string& file : files) {
    if (!HasDataFileHeader(file)) throw Error(NotADataFileText(file));
  }
  {
    // One merge for all the files: merged file by file, every file earlier than the points held
    // would move all of them again, a day of records costing the square of its length.
    const series::ChartSeriesBatch batch(core.series);
    BusyIndicator busy(core.platform, core.clock, kShowInsertProgressAfterMs);
    for (std::size_t i = 0; i < files.size(); ++i) {
      busy.Progress("Insertion de " + std::to_string(files.size()) + " fichiers...",
                    static_cast<int>(i * 100 / files.size()));
      ReadDataFile(core, files[i], false);
      NoteFileUsed(core.recentFiles, files[i], GivenFileKind::Data);
    }
  }
  ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  core.documents.DataFileName = kNewDataFileName;
  UpdateWindowCaption(core.windowCaption, core.platform, kNewDataFileName);
  core.documents.DataModified = true;
}

// A record written by this run is never replaced by Save: after a capture the last record is
// the current data file, and the chart may hold more than it.
void ActDataSave(Core& core) {
  const std::string& name = core.documents.DataFileName;
  if (!name.empty() && FileExists(name) && !core.recordsOfRun.Holds(name)) {
    WriteDataFile(core, name);
  } else {
    ActDataSaveAs(core);
  }
}

void ActDataSaveAs(Core& core) {
  FileDialogRequest request = DataFileRequest(core, false);
  request.initialDir = core.recentFiles.dataFolder;
  const auto file = core.platform.ChooseSaveFile(request);
  if (!file) return;
  WriteDataFile(core, *file);
  NoteFileUsed(core.recentFiles, *file, GivenFileKind::Data);
}

Answer AskSaveData(PlatformServices& platform) {
  return platform.AskYesNoCancel(
      "Les donn\xE9" "es actuellement affich\xE9" "es ont \xE9t\xE9 modifi\xE9" "es.\r\n"
      "Voulez-vous sauvegarder les modifications ?");
}

}  // namespace velnoris
