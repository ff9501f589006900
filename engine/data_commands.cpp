#include "engine/data_commands.h"

#include "common/paths.h"
#include "engine/chart_commands.h"
#include "engine/core.h"
#include "engine/data_files.h"
#include "engine/given_files.h"
#include "engine/window_caption.h"

namespace velnoris {
namespace {

FileDialogRequest DataFileRequest(const Core& core, bool multiSelect) {
  FileDialogRequest request;
  request.filter = kDataFileFilter;
  request.defaultExtension = "dat";
  request.initialDir = DialogFolder(core, GivenFileKind::Data);
  request.multiSelect = multiSelect;
  return request;
}

}  // namespace

void ActDataOpen(Core& core) {
  const auto files = core.platform.ChooseOpenFiles(DataFileRequest(core, false));
  if (files.empty()) return;
  ReadDataFile(core, files.front(), true);
  NoteFileUsed(core, files.front(), GivenFileKind::Data);
  ActChartZoomReset(core);
}

// A cancelled dialog leaves the data and their name as they were.
void ActDataInsert(Core& core) {
  const auto files = core.platform.ChooseOpenFiles(DataFileRequest(core, true));
  if (files.empty()) return;
  for (const std::string& file : files) {
    ReadDataFile(core, file, false);
    NoteFileUsed(core, file, GivenFileKind::Data);
  }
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
  request.initialDir = core.recentFiles.dataFolder;
  const auto file = core.platform.ChooseSaveFile(request);
  if (!file) return;
  WriteDataFile(core, *file);
  NoteFileUsed(core, *file, GivenFileKind::Data);
}

Answer AskSaveData(Core& core) {
  return core.platform.AskYesNoCancel(
      "Les donn\xE9" "es actuellement affich\xE9" "es ont \xE9t\xE9 modifi\xE9" "es.\r\n"
      "Voulez-vous sauvegarder les modifications ?");
}

}  // namespace velnoris
