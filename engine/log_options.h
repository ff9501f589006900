#pragma once
// The continuous log's settings as the options dialog shows and stores them.
#include <cstdint>
#include <string>

#include "files/app_settings.h"

namespace velnoris {

struct ProgramPaths;

struct LogChoice {
  bool continuous = false;
  std::string folder;   // empty: the default folder
  bool hourly = false;  // a new file every hour; otherwise every day
  int32_t keepDays = 0;
};

LogChoice CurrentLogChoice(const TAppSettings& settings);
// Into the settings; they apply from the next capture start. Blanks around the folder go.
void StoreLogChoice(TAppSettings& settings, const LogChoice& choice);
// The folder the log goes to when the dialog's field is left empty.
std::string DefaultLogFolderText(const ProgramPaths& paths);

}  // namespace velnoris
