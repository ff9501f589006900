#pragma once
// The continuous log of a capture, seen from the capture loop: at the start it reads the
// [Logging] settings, each tick hands the values of every shown input to the log's writer
// (engine/log_writer.h), and a failure of the writer is told once: in the capture-state panel
// while it lasts, in the error box when the capture ends (a modal box during the capture would
// hold the ticks up, which is what the log must never do).
#include <optional>
#include <string>
#include <vector>

#include "engine/log_writer.h"

namespace velnoris {

struct Core;
struct ProgramPaths;
struct TAppSettings;

struct ContinuousLog {
  LogWriter writer;
  bool active = false;                // logging during this capture
  std::vector<ShownInput> inputs;     // what the current file's header describes
  bool described = false;             // inputs were handed to the writer in this capture
  bool failing = false;               // the panel says the log is interrupted
  std::optional<std::string> failure; // for the error box at the end of the capture
  uint32_t retryMs = 1000;            // how often an interrupted log tries a new file
};

// The log folder: the settings' Folder, or a Logs/ folder beside the records folder (in the
// portable layout beside the program, in the installed one in the user's data folder).
std::string LogFolderOf(const TAppSettings& settings, const ProgramPaths& paths);
// Logs/ in the parent of the records folder.
std::string DefaultLogFolder(const std::string& recordsDir);
// At the start of a capture: logging starts with a new file when the settings ask for it.
void BeginContinuousLog(ContinuousLog& log, const TAppSettings& settings, const ProgramPaths& paths,
                        char decimalSeparator);
// One tick, after PlotInputs: the values of every shown input (as the data files hold them).
void LogTick(Core& core);
// At the end of a capture: what is queued is written, the file closed, a failure told.
void EndContinuousLog(Core& core);
// " (journal interrompu)" while the log is interrupted, for the capture-state panel.
const char* ContinuousLogNote(const ContinuousLog& log);

}  // namespace velnoris
