/*
 * Runs one export from start to finish: it checks the output's extension, loads the data file into
 * a core of its own, then writes either a CSV table or a picture of the chart. Failures become a
 * message on the error stream and an exit code.
 */
#include "app/export_run.h"

#include <string>

#include "app/headless_run.h"
#include "app/terminal_platform.h"
#include "common/clock.h"
#include "common/cp1252.h"
#include "common/errors.h"
#include "common/locale_settings.h"
#include "common/paths.h"
#include "engine/core.h"
#include "engine/data_files.h"
#include "files/csv_export.h"
#include "ui/main/chart_picture_export.h"

namespace velnoris {
namespace {

void Say(std::FILE* err, const std::string& cp1252) {
  std::fputs(Cp1252ToUtf8("velnoris : " + cp1252 + "\n").c_str(), err);
}

bool IsCsvFile(const std::string& path) {
  const std::string name = AsciiUpper(ExtractFileName(path));
  // The size test refuses a file named just ".csv", which has no base name.
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".CSV") == 0;
}

}  // namespace

int RunExport(const CommandLine& line, int argc, char** argv, std::FILE* err) {
  // Both optionals must be set; the parser fills them together.
  const std::string& data = *line.exportData;
  const std::string& output = *line.exportOutput;
  const bool csv = IsCsvFile(output);
  if (!csv && !IsChartPictureFile(output)) {
    Say(err, "le type du fichier " + output + " n'est pas reconnu (bmp, wmf, svg, pdf, png ou csv).");
    return kExitUsage;
  }
  // Declared in this order so that the clock outlives the platform that borrows it.
  SystemClock clock;
  TerminalPlatform platform(err, err, clock);
  Core core(platform, clock, UserDecimalSeparator());
  // Every channel of the file is drawn, as under a plug-in of 64 analog and 64 digital inputs.
  core.host.ActivePlugin.AnalogCapacity = 64;
  core.host.ActivePlugin.DigitalCapacity = 64;
  try {
    ReadDataFile(core, data, true);
    // Returning without an exception is not enough: the core must also have taken this name as its
    // data file.
    if (core.documents.DataFileName != data) {
      Say(err, "le fichier " + data + " n'est pas un fichier de donn\xE9" "es.");
      return kExitExportFailed;
    }
    if (csv) {
      // An explicit --csv-separator wins over the format derived from the core's decimal
      // separator.
      const CsvFormat format = line.csvSeparator ? CsvFormatForFieldSeparator(*line.csvSeparator)
                                                 : CsvFormatForDecimalSeparator(core.decimalSeparator);
      WriteCsvTable(core.series, ShownInputsOf(core.series, core.channels), output, format);
    } else {
      WriteChartPicture(argc, argv, core.series, output, line.exportWidth, line.exportHeight);
    }
  } catch (const Error& error) {
    Say(err, error.Text());
    return kExitExportFailed;
  }
  return 0;
}

}  // namespace velnoris
