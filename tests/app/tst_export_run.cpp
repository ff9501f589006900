// velnoris --export end to end: a data file written by the program drawn into every output
// format and read back by an independent reader, and the refusals that leave no file.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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
#include "tests/support/unprivileged.h"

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
  // A non-fatal check, because the fatal ASSERT_ macros cannot be used in a function that returns
  // a value. The caller therefore still gets whatever was written on stdout.
  EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.err;
  return r.out;
}

class Export : public ::testing::Test {
 protected:
  // A data file of two analog inputs and one digital input, 50 points each; channel 1 has no
  // point at the first time.
  Export() { WriteSample(data_, '.'); }
  // The data file, its numbers written with `decimalSeparator` as a desktop of that locale does.
  static void WriteSample(const std::string& path, char decimalSeparator) {
    test_support::FakePlatform platform;
    test_support::FakeClock clock;
    Core core(platform, clock, decimalSeparator);
    core.host.ActivePlugin.AnalogCapacity = 64;
    core.host.ActivePlugin.DigitalCapacity = 64;
    for (int c : {0, 1, 64}) {
      core.channels.Inputs[static_cast<std::size_t>(c)].InputEnabled = 1;
      core.channels.Inputs[static_cast<std::size_t>(c)].Caption = c == 0 ? "Temp\xE9rature, four" : "Entr\xE9" "e";
    }
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
    for (int i = 0; i < 50; ++i) {
      const double t = 45356.5 + i / 86400.0;
      PlotAnalogPoint(core.series, core.channels, 0, 3, i * 0.5, t);
      if (i > 0) PlotAnalogPoint(core.series, core.channels, 1, 2, -i * 0.25, t);
      PlotDigitalPoint(core.series, core.channels, 64, 1, static_cast<uint8_t>(i % 2), t);
    }
    WriteDataFile(core, path);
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
    // A fatal check: the first format that fails ends the whole test, and the trace names it.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = ReadBytes(out);
    ASSERT_FALSE(bytes.empty());
    const std::string e = ext;
    if (e == "png" || e == "bmp") {
      // ImageMagick prints the format name and the pixel size, so a png must answer "PNG 800x600".
      // BMP3 is its name for a version 3 bitmap.
      EXPECT_EQ(Shell("identify -format '%m %wx%h' '" + out + "'"), (e == "png" ? "PNG" : "BMP3") + std::string(" 800x600"));
    } else if (e == "svg") {
      EXPECT_NE(Shell("xmllint --noout '" + out + "' 2>&1; grep -c '<svg' '" + out + "'"), "0\n");
    } else if (e == "pdf") {
      EXPECT_NE(Shell("pdfinfo '" + out + "'").find("Pages:           1"), std::string::npos);
    } else if (e == "wmf") {
      // The metafile is binary, so it is converted to SVG, whose elements can be searched as text.
      // The result is chart.wmf.svg, which does not overwrite the chart.svg of an earlier pass.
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
      // 51 rows are the header and 50 times. Row 1 is i = 0: 0.000 on channel 0 and nothing on
      // channel 1, hence True. Row 50 is i = 49: 49 * 0.5 = 24.500, and 49 % 2 = 1 for the digital
      // input.
      EXPECT_EQ(table, "51\nDate et heure|Temp\xC3\xA9rature, four|Entr\xC3\xA9" "e|Entr\xC3\xA9" "e\nTrue\n24.500 1\n");
    }
  }
}

// The CSV for the user's locale: ";" and "," under a decimal comma, "," and "." otherwise;
// --csv-separator forces either. Read back by Python's csv reader with the expected delimiter.
TEST_F(Export, CsvSeparatorsFollowTheLocaleOrTheOption) {
  // The same data written as a French desktop writes it (decimal comma).
  const std::string frenchData = folder_.Path() + "mesure_fr.dat";
  WriteSample(frenchData, ',');
  struct Case {
    const char* locale;
    const char* option;  // "" for none
    char delimiter;
    const char* value;   // row 50, column 1
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "", ';', "24,500"},
      {"C.UTF-8", "", ',', "24.500"},
      {"fr_FR.UTF-8", ",", ',', "24.500"},
      {"C.UTF-8", ";", ';', "24,500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.option);
    const std::string out = folder_.Path() + "table.csv";
    ProcessRequest request;
    request.program = VELNORIS_BIN_DIR "/velnoris";
    const bool french = std::string(c.locale).starts_with("fr");
    request.args = {"--export", french ? frenchData : data_, out};
    if (*c.option != '\0') request.args.insert(request.args.end(), {"--csv-separator", c.option});
    request.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "LANG", "LC_NUMERIC"};
    request.setEnv = {std::string("LC_ALL=") + c.locale};
    const ProcessResult r = RunProcess(request);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string table = Shell(
        std::string("python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig'),"
                    "delimiter=sys.argv[2])); print(len(r), len(r[0])); print(r[50][1], r[50][3])\" '") +
        out + "' '" + c.delimiter + "'");
    EXPECT_EQ(table, std::string("51 4\n") + c.value + " 1\n");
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
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program reads it.
  std::ofstream(folder_.Path() + "not_data.dat") << "bonjour\r\n1;2;3;\r\n";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* inErr;
  };
  const std::string out = folder_.Path() + "out.png";
  // Exit code 1 goes with a file that cannot be opened, understood or created, 2 with an argument
  // that is refused: an unknown extension or a size of 10x10.
  const std::vector<Case> cases = {
      {{"--export", folder_.Path() + "missing.dat", out}, 1, "Impossible d'ouvrir le fichier"},
      {{"--export", folder_.Path() + "not_data.dat", out}, 1, "n'est pas un fichier de donn\xC3\xA9" "es"},
      {{"--export", data_, folder_.Path() + "out.xyz"}, 2, "n'est pas reconnu"},
      {{"--export", data_, folder_.Path() + "no/such/folder/out.png"}, 1, "Impossible de cr\xC3\xA9" "er le fichier"},
      {{"--export", data_, out, "--size", "10x10"}, 2, "--size"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Run(c.args);
    // The message uses args[1] and args[2], so every case needs at least three arguments.
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << " " << c.args[2] << ": " << r.err;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
  }
  // Checked once after the loop, since several cases share this path and a file left by any of
  // them would still be there.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(folder_.Path() + "out.xyz"));
  // A leading dot is taken as the mark of a temporary file, so a refused export must not leave one
  // beside its target either.
  for (const auto& e : fs::directory_iterator(folder_.Path()))
    EXPECT_NE(e.path().filename().string().front(), '.') << "a temporary file was left";
}

// What stands at the output and may not be replaced: the export says why and leaves it as it was.
TEST_F(Export, OutputsThatMayNotBeReplacedAreRefused) {
  const std::string shared = folder_.Path() + "shared/";
  fs::create_directory(shared);
  fs::permissions(folder_.Path(), fs::perms(0755), fs::perm_options::replace);
  fs::permissions(shared, fs::perms(01777), fs::perm_options::replace);
  const std::string victim = folder_.Path() + "bashrc";
  std::ofstream(victim) << "victim's own";
  const std::string readOnly = folder_.Path() + "kept.svg";
  std::ofstream(readOnly) << "<svg/>";
  fs::permissions(readOnly, fs::perms(0444), fs::perm_options::replace);
  const std::string fifo = folder_.Path() + "pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string device = folder_.Path() + "null.png";
  ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  const std::string link = shared + "report.csv";
  ASSERT_EQ(test_support::RunWithoutPrivileges([&] { return ::symlink(victim.c_str(), link.c_str()) == 0 ? 0 : 1; }), 0);

  struct Case {
    std::string output;
    std::string inErr;
  };
  const std::vector<Case> cases = {
      {link, link + " : le lien symbolique appartient \xC3\xA0 un autre utilisateur dans un dossier partag\xC3\xA9"},
      {fifo, fifo + " : " + fifo + " n'est pas un fichier ordinaire."},
      {device, device + " : " + device + " n'est pas un fichier ordinaire."},
      {readOnly, readOnly + " : le fichier " + readOnly + " est en lecture seule."},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Run({"--export", data_, c.output});
    EXPECT_EQ(r.exitCode, 1) << c.output << ": " << r.err;
    EXPECT_NE(r.err.find("Impossible de cr\xC3\xA9" "er le fichier " + c.inErr), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadBytes(victim), "victim's own");
  EXPECT_EQ(ReadBytes(readOnly), "<svg/>");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file(device));
  EXPECT_TRUE(fs::is_symlink(link));
}

// A FIFO or a device named as the data file is refused at once; a regression would block on
// the FIFO, so the run is capped and then fails.
TEST_F(Export, DataFilesThatAreNoRegularFilesAreRefusedAtOnce) {
  const std::string fifo = folder_.Path() + "pipe.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string device = folder_.Path() + "null.dat";
  ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  for (const std::string& data : {fifo, device}) {
    ProcessRequest request;
    request.program = "/usr/bin/timeout";
    request.args = {"-s", "KILL", "60", VELNORIS_BIN_DIR "/velnoris", "--export", data, folder_.Path() + "out.csv"};
    request.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    const ProcessResult r = RunProcess(request);
    EXPECT_EQ(r.exitCode, 1) << data << ": " << r.err;
    EXPECT_NE(r.err.find("Le fichier " + data + " n'est pas un fichier ordinaire."), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(folder_.Path() + "out.csv"));
}

// The table holds the file's values whichever order its channels come in.
TEST_F(Export, CsvOfAFileHoldsItsValuesInEitherChannelOrder) {
  const std::vector<std::string> orders = {"0;38000.5;1.000;\r\n1;38000.5;2.000;\r\n",
                                           "1;38000.5;2.000;\r\n0;38000.5;1.000;\r\n"};
  for (const std::string& lines : orders) {
    const std::string data = folder_.Path() + "two.dat";
    std::ofstream(data, std::ios::binary) << "VELNORIS VER 2.0\r\nTITLE_  0=A\r\nTITLE_  1=B\r\n" << lines;
    const std::string out = folder_.Path() + "two.csv";
    const ProcessResult r = Run({"--export", data, out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadBytes(out), "\xEF\xBB\xBF" "Date et heure,A,B\r\n2004-01-14T12:00:00.000,1.000,2.000\r\n") << lines;
  }
}

}  // namespace
}  // namespace velnoris
