#pragma once
// The program's command line: velnoris [--config FILE.hwc] [FILE... | --headless [--seconds N]]
// | --export DATAFILE OUTPUT [--size WxH] [--csv-separator ,|;] | --help | --version.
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
  // --csv-separator: "," or ";" between the fields of a CSV output (with "." or "," decimals),
  // whatever the locale says.
  std::optional<char> csvSeparator;
  // FILE...: data files and configurations for the window (what does not start with "-", and
  // everything after "--"), in their order.
  std::vector<std::string> files;
  std::string error;                  // a usage error, cp1252; empty when the line is valid
};

// args: the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
// The usage text printed by --help and after a usage error, cp1252.
std::string UsageText();

}  // namespace velnoris
