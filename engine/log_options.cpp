/*
 * Carries the log settings between TAppSettings and the dialog's LogChoice, tidying the folder and
 * day count on the way back.
 */
#include "engine/log_options.h"

#include <algorithm>

#include "engine/continuous_log.h"
#include "engine/program_paths.h"

namespace velnoris {

LogChoice CurrentLogChoice(const TAppSettings& s) {
  // Any roll text other than "hour" reads as daily.
  return {s.LogContinuous, s.LogFolder, s.LogRollEvery == "hour", s.LogKeepDays};
}

void StoreLogChoice(TAppSettings& s, const LogChoice& choice) {
  s.LogContinuous = choice.continuous;
  std::string folder = choice.folder;
  folder.erase(0, folder.find_first_not_of(" \t"));
  // For an all-blank folder, npos + 1 wraps to 0, a valid start.
  folder.erase(folder.find_last_not_of(" \t") + 1);
  s.LogFolder = folder;
  s.LogRollEvery = choice.hourly ? "hour" : "day";
  s.LogKeepDays = std::max<int32_t>(choice.keepDays, 0);
}

std::string DefaultLogFolderText(const ProgramPaths& paths) {
  return DefaultLogFolder(paths.RecordsDir);
}

}  // namespace velnoris
