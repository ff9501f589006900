#pragma once
// velnoris --export DATAFILE OUTPUT [--size WxH]: a data file opened as the Open command opens
// it, its chart drawn as the window draws it at 100 %, written to OUTPUT by its extension.
#include <cstdio>

#include "app/command_line.h"

namespace velnoris {

// 0 when written; 1 for a data file that is missing, unreadable or none, or an output that
// cannot be written (nothing is left then); 2 for an output of an unknown kind. Messages go to
// `err` in UTF-8.
constexpr int kExitExportFailed = 1;

int RunExport(const CommandLine& line, int argc, char** argv, std::FILE* err);

}  // namespace velnoris
