#include "engine/auto_record.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/paths.h"
#include "common/wrapping_count.h"
#include "engine/core.h"
#include "engine/window_caption.h"
#include "engine/data_files.h"
#include "engine/record_names.h"
#include "engine/record_writer.h"

namespace velnoris {

namespace {

// Today's date at the moment of writing, as "dd_mm_yyyy_" (prefix) or "dd/mm/yyyy" (messages).
std::string FormattedDate(const Clock& clock, char separator, bool trailingSeparator) {
  const LocalDateTime t = LocalDateTimeFromDays(clock.NowDays());
  char text[32];
  std::snprintf(text, sizeof text, "%.2d%c%.2d%c%.4d", t.day, separator, t.month, separator, t.year);
  std::string result = text;
  if (trailingSeparator) result += separator;
  return result;
}

// The caption of the data file `name`, or the bare title when there is none.
void ShowDataFileCaption(Core& core, const std::string& name) {
  if (!name.empty()) {
    UpdateWindowCaption(core.windowCaption, core.platform, name);
    return;
  }
  core.windowCaption = kWindowCaptionBase;
  core.platform.WindowCaptionChanged(core.windowCaption);
}

// What the record holds: snapshots of the shown series and their description, and the file
// opened for it. Throws when no file can be created there; nothing has changed then.
std::unique_ptr<RecordJob> TakeRecord(const Core& core, const std::string& path) {
  auto job = std::make_unique<RecordJob>();
  job->file = std::make_unique<AtomicFileWriter>(path);
  if (!job->file->Open()) throw Error(DataFileWriteFailure(path) + job->file->Reason());
  job->reservedPath = path;
  job->folder = core.paths.RecordsDir;
  job->prefix = FormattedDate(core.clock, '_', true);
  job->dateText = FormattedDate(core.clock, '/', false);
  job->shown = ShownInputsOf(core.series, core.channels);
  for (const ShownInput& input : job->shown) job->series[static_cast<std::size_t>(input.channel)] = core.series[input.channel].Snapshot();
  job->decimalSeparator = core.decimalSeparator;
  job->previousDataFileName = core.documents.DataFileName;
  job->keepFileBytes = PublishingOn(core) && core.publishing.recordFiles;
  return job;
}

}  // namespace

void StepRecordWindow(StatusPanels& panels, CaptureState& capture) {
  TAutoRecordToDisk& record = capture.AutoRecordToDisk;
  if (record.Active != 0) record.Count = Incremented(record.Count);
  if (capture.AlarmChanges > 0) record.Active = 1;
  UpdateRecordPanel(panels, capture);
}

void CheckAutoRecord(Core& core) {
  CollectRecordOutcomes(core);
  const TAppSettings& s = core.settings;
  // Summed in 64 bits: the settings are read without a range check.
  const int64_t sum = int64_t{s.ChartMaxPointsAfterLastAlarm} + s.ChartMaxPointsBeforeFirstAlarm +
                      core.capture.AutoRecordToDisk.Count;
  if (sum >= s.ChartMaxPoints) WriteAutoRecord(core);
}

void WriteAutoRecord(Core& core) {
  TAutoRecordToDisk& record = core.capture.AutoRecordToDisk;

  const std::string name = NextRecordFileName(core.clock, core.paths, core.recordWriter);
  if (name.empty()) {
    // Every number of the day is taken: say so instead of trying to create a file without a
    // name. The window stays open, so the next attempt tries again.
    throw Error("Aucun nom de fichier d'enregistrement libre dans " + core.paths.RecordsDir +
                " pour le " + FormattedDate(core.clock, '/', false) + ".");
  }
  core.recordWriter.Submit(TakeRecord(core, name));
  core.recordsOfRun.Named(name);
  record.FileName = name;
  record.Active = 0;
  record.Count = 0;
  record.SecondCount = 0;

  // The record file becomes the current data file, as after Save As.
  core.documents.DataFileName = name;
  UpdateWindowCaption(core.windowCaption, core.platform, name);
  core.documents.DataModified = false;
  UpdateRecordPanel(core.statusPanels, core.capture);
}

void CollectRecordOutcomes(Core& core) {
  Documents& documents = core.documents;
  std::optional<std::string> firstError;
  for (const RecordOutcome& outcome : core.recordWriter.TakeOutcomes()) {
    const bool shown = documents.DataFileName == outcome.reservedPath;
    if (outcome.error) {
      // The samples are still in the chart, which now matches no file: the earlier name comes
      // back and the data count as modified, so that closing asks to save them. The earlier
      // name may be that of a record written meanwhile under another name, or of one that
      // failed too: it stands for the file that really holds data.
      const std::string givenBack = core.recordsOfRun.Resolve(outcome.previousDataFileName);
      core.recordsOfRun.Failed(outcome.reservedPath, givenBack);
      if (shown) {
        documents.DataFileName = givenBack;
        ShowDataFileCaption(core, documents.DataFileName);
        documents.DataModified = true;
      }
      if (!firstError) firstError = outcome.error;
      continue;
    }
    PublishRecord(core, outcome);
    if (outcome.path == outcome.reservedPath) continue;
    // The name was taken meanwhile: the record went to the next free one.
    core.recordsOfRun.Moved(outcome.reservedPath, outcome.path);
    TAutoRecordToDisk& record = core.capture.AutoRecordToDisk;
    if (record.FileName == outcome.reservedPath) record.FileName = outcome.path;
    if (shown) {
      documents.DataFileName = outcome.path;
      UpdateWindowCaption(core.windowCaption, core.platform, outcome.path);
    }
  }
  if (firstError) throw Error(*firstError);
}

void FinishRecordWrites(Core& core) {
  core.recordWriter.WaitIdle();
  CollectRecordOutcomes(core);
}

std::string NextRecordFileName(const Clock& clock, const ProgramPaths& paths,
                               const RecordWriter& writer) {
  const std::string prefix = FormattedDate(clock, '_', true);
  // One listing of the folder; the records still being written count as taken.
  const int number = FirstFreeRecordNumber(paths.RecordsDir, prefix, writer.PendingPaths());
  return number > 0 ? RecordFilePath(paths.RecordsDir, prefix, number) : std::string();
}

void UpdateRecordPanel(StatusPanels& panels, const CaptureState& capture) {
  const TAutoRecordToDisk& record = capture.AutoRecordToDisk;
  if (record.Active == 0) {
    panels.Set(StatusPanel::Record, "");
    return;
  }
  constexpr std::string_view kLabel = "Enr. - ";  // "Enr. - %d", without printf: every tick
  char text[32];
  char* p = std::copy(kLabel.begin(), kLabel.end(), text);
  p = std::to_chars(p, text + sizeof text, record.Count).ptr;
  panels.Set(StatusPanel::Record, std::string_view(text, static_cast<std::size_t>(p - text)));
}

}  // namespace velnoris
