#include "engine/data_commands.h"

#include "common/paths.h"
#include "engine/chart_commands.h"
#include "engine/core.h"
#include "engine/busy_indicator.h"
#include "engine/data_files.h"
#include "engine/series_plotting.h"
#include "engine/window_caption.h"

namespace velnoris {
namespace {

constexpr uint32_t kShowInsertProgressAfterMs = 500;

FileDialogRequest DataFileRequest(const Core& core, bool multiSelect) {
  FileDialogRequest request;
  request.filter = kDataFileFilter;
  request.defaultExtension = "dat";
  request.initialDir = core.channels.RecordsDir;
  request.multiSelect = multiSelect;
  return request;
}

}  // namespace

void ActDataOpen(Core& core) {
  const auto files = core.platform.ChooseOpenFiles(DataFileRequest(core, false));
  if (files.empty()) return;
  ReadDataFile(core, files.front(), true);
  ActChartZoomReset(core);
}

// A cancelled dialog leaves the data and their name as they were.
void ActDataInsert(Core& core) {
  const auto files = core.platform.ChooseOpenFiles(DataFileRequest(core, true));
  if (files.empty()) return;
  {
    // One merge for all the files: merged file by file, every file earlier than the points held
    // would move all of them again, a day of records costing the square of its length.
    const ChartSeriesBatch batch(core.series);
    BusyIndicator busy(core.platform, core.clock, kShowInsertProgressAfterMs);
    for (std::size_t i = 0; i < files.size(); ++i) {
      busy.Progress("Insertion de " + std::to_string(files.size()) + " fichiers...",
                    static_cast<int>(i * 100 / files.size()));
      ReadDataFile(core, files[i], false);
    }
  }
  ReinitSeries(core);
  core.channels.DataFileName = kNewDataFileName;
  UpdateWindowCaption(core, kNewDataFileName);
  core.channels.DataModified = true;
}

void ActDataSave(Core& core) {
  const std::string& name = core.channels.DataFileName;
  if (!name.empty() && FileExists(name)) {
    WriteDataFile(core, name);
  } else {
    ActDataSaveAs(core);
  }
}

void ActDataSaveAs(Core& core) {
  FileDialogRequest request = DataFileRequest(core, false);
  request.initialDir.clear();
  const auto file = core.platform.ChooseSaveFile(request);
  if (file) WriteDataFile(core, *file);
}

Answer AskSaveData(Core& core) {
  return core.platform.AskYesNoCancel(
      "Les donn\xE9" "es actuellement affich\xE9" "es ont \xE9t\xE9 modifi\xE9" "es.\r\n"
      "Voulez-vous sauvegarder les modifications ?");
}

}  // namespace velnoris
