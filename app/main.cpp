// The program's entry: the command line, then the window or the headless capture.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/export_run.h"
#include "app/headless_run.h"
#include "common/cp1252.h"
#include "common/file_layout.h"
#include "common/paths.h"
#include "common/version.h"
#include "host/plugin_messages.h"
#include "ui/main/window_program.h"

namespace {

// The plug-ins look the host's message function up with dlsym(RTLD_DEFAULT, ...): referencing
// it here keeps it in the executable, whose symbols are exported.
[[maybe_unused]] void (*const kExportedPluginMessage)(const char*) = &velnoris_plugin_message;

void PrintCp1252(std::FILE* stream, const std::string& text) {
  std::fputs(velnoris::Cp1252ToUtf8(text).c_str(), stream);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velnoris;
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.error.empty()) {
    PrintCp1252(stderr, "velnoris : " + line.error + "\n\n" + UsageText());
    return kExitUsage;
  }
  if (line.help) {
    PrintCp1252(stdout, UsageText() + "\n" + DescribeFileLayout(ChooseFileLayout(CurrentLayoutInputs(ProgramFilePath()))));
    return 0;
  }
  if (line.version) {
    std::printf("velnoris %s\n", ProgramVersion());
    return 0;
  }
  if (line.exportData) return RunExport(line, argc, argv, stderr);
  // A desktop gets the window; without a display, or when asked, the capture runs headless.
  if (!line.headless && !DisplayName().empty()) {
    if (DisplayReachable()) return RunWindowProgram(argc, argv, ProgramFilePath(), line.config, line.files);
    PrintCp1252(stderr, "velnoris : l'affichage \"" + DisplayName() +
                            "\" est inaccessible ; acquisition sans fen\xEAtre.\n");
  }
  if (!line.files.empty())
    PrintCp1252(stderr, "velnoris : sans fen\xEAtre, les fichiers donn\xE9s ne sont pas ouverts.\n");
  HeadlessOptions options;
  options.seconds = line.seconds;
  options.config = line.config;
  std::fflush(stdout);
  return RunHeadless(options, ProgramFilePath(), stdout, stderr);
}
