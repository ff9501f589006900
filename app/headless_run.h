#pragma once
// The program without windows: the start-up, one capture, the closing step.
#include <cstdio>
#include <optional>
#include <string>

namespace velnoris {

struct HeadlessOptions {
  std::optional<int> seconds;  // stop the capture after this many seconds; none: until a signal
  std::optional<std::string> config;  // an input configuration file loaded after start-up
};

// Exit codes of the headless program.
constexpr int kExitCaptured = 0;        // a capture ran and everything was written
constexpr int kExitNoCapture = 1;       // no capture could start (no plug-in)
constexpr int kExitUsage = 2;           // the command line was refused
constexpr int kExitConfigNotLoaded = 2; // the configuration file of --config could not be loaded
constexpr int kExitErrorReported = 3;   // a capture ran, but an error reached the error box

// programFile: the program's full path (its folder holds the plug-ins, the settings file and
// Records/). out, err: the terminal streams, borrowed.
int RunHeadless(const HeadlessOptions& options, const std::string& programFile, std::FILE* out,
                std::FILE* err);

}  // namespace velnoris
