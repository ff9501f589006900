// velnoris --export end to end: a data file written by the program drawn into every output
// format and read back by an independent reader, and the refusals that leave no file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core.h"
#include "engine/data_files.h"
#include "engine/series_plotting.h"
#include "tests/app/process_runner.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using test_support::ProcessRequest;
using test_support::ProcessResult;
using test_support::RunProcess;

using test_support::ReadBytes;

// The output of a shell command line (its exit status must be 0).
std::string Shell(const std::string& command) {
  ProcessRequest request;
  request.program = "/bin/sh";
  request.args = {"-c", command};
  const ProcessResult r = RunProcess(request);
  EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.err;
  return r.out;
}

class Export : public ::testing::Test {
 protected:
  // A data file of two analog inputs and one digital input, 50 points each; channel 1 has no
  // point at the first time.
  Export() {
    test_support::FakePlatform platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    core.host.ActivePlugin.AnalogCapacity = 64;
    core.host.ActivePlugin.DigitalCapacity = 64;
    for (int c : {0, 1, 64}) {
      core.channels.Inputs[static_cast<std::size_t>(c)].InputEnabled = 1;
      core.channels.Inputs[static_cast<std::size_t>(c)].Caption = c == 0 ? "Temp\xE9rature, four" : "Entr\xE9" "e";
    }
    ReinitSeries(core);
    for (int i = 0; i < 50; ++i) {
      const double t = 45356.5 + i / 86400.0;
      PlotAnalogPoint(core, 0, 3, i * 0.5, t);
      if (i > 0) PlotAnalogPoint(core, 1, 2, -i * 0.25, t);
      PlotDigitalPoint(core, 64, 1, static_cast<uint8_t>(i % 2), t);
    }
    WriteDataFile(core, data_);
  }
  ProcessResult Run(std::vector<std::string> args) {
    ProcessRequest request;
    request.program = VELNORIS_BIN_DIR "/velnoris";
    request.args = std::move(args);
    request.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    return RunProcess(request);
  }
  test_support::TempFolder folder_;
  std::string data_ = folder_.Path() + "mesure.dat";
};

TEST_F(Export, EveryFormatIsWrittenAndReadsBack) {
  for (const char* ext : {"png", "bmp", "svg", "pdf", "wmf", "csv"}) {
    SCOPED_TRACE(ext);
    const std::string out = folder_.Path() + "chart." + ext;
    const ProcessResult r = Run({"--export", data_, out, "--size", "800x600"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = ReadBytes(out);
    ASSERT_FALSE(bytes.empty());
    const std::string e = ext;
    if (e == "png" || e == "bmp") {
      EXPECT_EQ(Shell("identify -format '%m %wx%h' '" + out + "'"), (e == "png" ? "PNG" : "BMP3") + std::string(" 800x600"));
    } else if (e == "svg") {
      EXPECT_NE(Shell("xmllint --noout '" + out + "' 2>&1; grep -c '<svg' '" + out + "'"), "0\n");
    } else if (e == "pdf") {
      EXPECT_NE(Shell("pdfinfo '" + out + "'").find("Pages:           1"), std::string::npos);
    } else if (e == "wmf") {
      Shell("wmf2svg -o '" + out + ".svg' '" + out + "'");
      const std::string svg = ReadBytes(out + ".svg");
      EXPECT_NE(svg.find("<polyline"), std::string::npos);
      EXPECT_NE(svg.find("<text"), std::string::npos);  // the legend's and the axes' texts
    } else {
      // A real CSV reader: the header, the rows, a value, an empty cell.
      const std::string table = Shell(
          "python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig')));"
          "print(len(r)); print('|'.join(r[0])); print(r[1][2]=='' and r[1][1]=='0.000'); print(r[50][1], r[50][3])\" '" +
          out + "'");
      EXPECT_EQ(table, "51\nDate et heure|Temp\xC3\xA9rature, four|Entr\xC3\xA9" "e|Entr\xC3\xA9" "e\nTrue\n24.500 1\n");
    }
  }
}

// A data file written under one decimal separator exports every point under either locale;
// the table is written with the separator of the locale it runs under.
TEST_F(Export, DataFileOfEitherSeparatorExportsUnderEitherLocale) {
  const std::string comma = folder_.Path() + "virgule.dat";
  {
    std::string bytes = ReadBytes(data_);
    for (std::size_t i = bytes.find(";45356."); i != std::string::npos; i = bytes.find(";45356.", i + 1))
      bytes[i + 6] = ',';
    for (const char* value : {";0.000;", ";24.500;"}) {
      std::string from = value, to = value;
      to[to.find('.')] = ',';
      for (std::size_t i = bytes.find(from); i != std::string::npos; i = bytes.find(from, i + 1))
        bytes.replace(i, from.size(), to);
    }
    ASSERT_TRUE(test_support::WriteBytes(comma, bytes));
    ASSERT_EQ(bytes.find(";45356."), std::string::npos);
  }
  for (const std::string& file : {data_, comma}) {
    for (const char* locale : {"C", "fr_FR.UTF-8"}) {
      SCOPED_TRACE(file + " under " + locale);
      ProcessRequest request;
      request.program = VELNORIS_BIN_DIR "/velnoris";
      const std::string out = folder_.Path() + "table.csv";
      request.args = {"--export", file, out};
      request.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "LANG", "LC_NUMERIC"};
      request.setEnv = {std::string("LC_ALL=") + locale};
      const ProcessResult r = RunProcess(request);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      // The header and one row per time, the last one holding channel 0's 24.5 (with the
      // table's own separator).
      const std::string table = ReadBytes(out);
      std::size_t rows = 0;
      for (std::size_t i = table.find('\n'); i != std::string::npos; i = table.find('\n', i + 1)) ++rows;
      EXPECT_EQ(rows, 51u);
      const std::string last = table.substr(table.rfind('\n', table.size() - 2) + 1);
      EXPECT_TRUE(last.find("24.500") != std::string::npos || last.find("24,500") != std::string::npos) << last;
    }
  }
}

TEST_F(Export, RefusalsLeaveNoFile) {
  std::ofstream(folder_.Path() + "not_data.dat") << "bonjour\r\n1;2;3;\r\n";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* inErr;
  };
  const std::string out = folder_.Path() + "out.png";
  const std::vector<Case> cases = {
      {{"--export", folder_.Path() + "missing.dat", out}, 1, "Impossible d'ouvrir le fichier"},
      {{"--export", folder_.Path() + "not_data.dat", out}, 1, "n'est pas un fichier de donn\xC3\xA9" "es"},
      {{"--export", data_, folder_.Path() + "out.xyz"}, 2, "n'est pas reconnu"},
      {{"--export", data_, folder_.Path() + "no/such/folder/out.png"}, 1, "Impossible de cr\xC3\xA9" "er le fichier"},
      {{"--export", data_, out, "--size", "10x10"}, 2, "--size"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << " " << c.args[2] << ": " << r.err;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(folder_.Path() + "out.xyz"));
  for (const auto& e : fs::directory_iterator(folder_.Path()))
    EXPECT_NE(e.path().filename().string().front(), '.') << "a temporary file was left";
}

}  // namespace
}  // namespace velnoris
