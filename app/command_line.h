#pragma once
// The program's command line: velnoris [--config FILE.hwc] [--headless [--seconds N]]
// | --export DATAFILE OUTPUT [--size WxH] | --help | --version.
#include <optional>
#include <string>
#include <vector>

namespace velnoris {

struct CommandLine {
  bool headless = false;
  bool help = false;
  bool version = false;
  std::optional<int> seconds;         // --seconds N: stop the capture after N seconds
  std::optional<std::string> config;  // --config FILE.hwc, opened after start-up in both modes
  // --export DATAFILE OUTPUT [--size WxH]: the chart of a data file written to OUTPUT.
  std::optional<std::string> exportData, exportOutput;
  int exportWidth = 1280, exportHeight = 720;
  std::string error;                  // a usage error, cp1252; empty when the line is valid
};

// args: the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
// The usage text printed by --help and after a usage error, cp1252.
std::string UsageText();

}  // namespace velnoris
