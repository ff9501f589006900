#pragma once
// Where the program's files live, fixed at start-up.
#include <string>

#include "common/file_layout.h"

namespace velnoris {

struct ProgramPaths {
  // Where each file lives (see common/file_layout.h); the three below are taken from it.
  FileLayout Layout;
  // The folder of the plug-ins and the helper, ending with "/": the program's folder when
  // portable, the installed library folder otherwise; empty when that folder was refused.
  std::string ProgramDir;
  std::string SettingsFile;
  std::string RecordsDir;
};

}  // namespace velnoris
