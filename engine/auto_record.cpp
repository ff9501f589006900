#include "engine/auto_record.h"

#include <cstdint>
#include <cstdio>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/paths.h"
#include "engine/core.h"
#include "engine/window_caption.h"
#include "engine/data_files.h"

namespace velnoris {

namespace {

constexpr int kLastRecordNumber = 9999;

// Today's date at the moment of writing, as "dd_mm_yyyy_" (prefix) or "dd/mm/yyyy" (messages).
std::string FormattedDate(const Core& core, char separator, bool trailingSeparator) {
  const LocalDateTime t = LocalDateTimeFromDays(core.clock.NowDays());
  char text[32];
  std::snprintf(text, sizeof text, "%.2d%c%.2d%c%.4d", t.day, separator, t.month, separator, t.year);
  std::string result = text;
  if (trailingSeparator) result += separator;
  return result;
}

std::string RecordFileName(const Core& core, const std::string& prefix, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.4d", number);
  return core.channels.RecordsDir + prefix + digits + ".dat";
}

}  // namespace

void CheckAutoRecord(Core& core) {
  const TAppSettings& s = core.settings;
  // Summed in 64 bits: the settings are read without a range check.
  const int64_t sum = int64_t{s.ChartMaxPointsAfterLastAlarm} + s.ChartMaxPointsBeforeFirstAlarm +
                      core.channels.AutoRecordToDisk.Count;
  if (sum >= s.ChartMaxPoints) WriteAutoRecord(core);
}

void WriteAutoRecord(Core& core) {
  ChannelModel& model = core.channels;
  TAutoRecordToDisk& record = model.AutoRecordToDisk;

  const std::string name = NextRecordFileName(core);
  if (name.empty()) {
    // Every number of the day is taken: say so instead of trying to create a file without a
    // name. The window stays open, so the next attempt tries again.
    throw Error("Aucun nom de fichier d'enregistrement libre dans " + model.RecordsDir + " pour le " +
                FormattedDate(core, '/', false) + ".");
  }
  record.FileName = name;
  WriteDataFile(core, name);  // on failure the window stays open and DataFileName is kept

  record.Active = 0;
  record.Count = 0;
  record.SecondCount = 0;

  // The record file becomes the current data file, as after Save As.
  model.DataFileName = name;
  UpdateWindowCaption(core, name);
  model.DataModified = false;
  UpdateRecordPanel(core);
}

std::string NextRecordFileName(const Core& core) {
  const std::string prefix = FormattedDate(core, '_', true);
  // Numbers are tried from 1 upward every time, so a gap left by a deleted file is filled first.
  for (int i = 1; i <= kLastRecordNumber; ++i) {
    std::string candidate = RecordFileName(core, prefix, i);
    if (!FileExists(candidate)) return candidate;
  }
  return {};
}

void UpdateRecordPanel(Core& core) {
  const TAutoRecordToDisk& record = core.channels.AutoRecordToDisk;
  if (record.Active == 0) {
    core.SetStatusPanel(StatusPanel::Record, "");
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "Enr. - %d", record.Count);
  core.SetStatusPanel(StatusPanel::Record, text);
}

}  // namespace velnoris
