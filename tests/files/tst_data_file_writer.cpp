// Writing data files: the exact bytes, lanes, the key lines, values without a fixed form, and
// failures that must leave the old file and the program's state alone.
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/errors.h"
#include "files/data_file.h"
#include "tests/files/data_file_fixture.h"
#include "engine/series_plotting.h"
#include "engine/data_files.h"

namespace velnoris::data_file_test {
namespace {

constexpr double kT0 = 38000.5;
const double kT1 = 38000.5 + 1.0 / 86400.0;

// Fixes the order of the file: colours, then titles, both by rising channel, then the points from
// the highest channel down, each line ending in CR LF. Times have fifteen decimals and values
// three. The literals are split after \xE9 because the following 'e' is itself a hexadecimal digit
// and would be taken into the escape.
const std::string kNineLinesPoint =
    "VELNORIS VER 2.0\r\n"
    "COLOR_  0=65280\r\n"
    "COLOR_ 64=255\r\n"
    "TITLE_  0=Entr\xE9" "e_A1\r\n"
    "TITLE_ 64=Entr\xE9" "e_D1\r\n"
    "64;38000.500000000000000;0.900;\r\n"
    "64;38000.500011574076800;0.010;\r\n"
    "0;38000.500000000000000;2.500;\r\n"
    "0;38000.500011574076800;2.750;\r\n";

// Just the numbers of the data lines take the comma; the 2.0 of the header keeps its point.
const std::string kNineLinesComma =
    "VELNORIS VER 2.0\r\n"
    "COLOR_  0=65280\r\n"
    "COLOR_ 64=255\r\n"
    "TITLE_  0=Entr\xE9" "e_A1\r\n"
    "TITLE_ 64=Entr\xE9" "e_D1\r\n"
    "64;38000,500000000000000;0,900;\r\n"
    "64;38000,500011574076800;0,010;\r\n"
    "0;38000,500000000000000;2,500;\r\n"
    "0;38000,500011574076800;2,750;\r\n";

class DataFileWriterTest : public DataFileTest {
 protected:
  // Analog 0 and digital 64 drawn as a capture draws them: 64 in lane 1, 0 in lane 2.
  void DrawNineLineExample() {
    Show(0, "Entr\xE9" "e_A1", 65280);
    Show(64, "Entr\xE9" "e_D1", 255);
    PlotDigitalPoint(core.series, core.channels, 64, 1, 1, kT0);
    PlotDigitalPoint(core.series, core.channels, 64, 1, 0, kT1);
    PlotAnalogPoint(core.series, core.channels, 0, 2, 2.5, kT0);
    PlotAnalogPoint(core.series, core.channels, 0, 2, 2.75, kT1);
  }
};

TEST_F(DataFileWriterTest, WritesTheNineLineExampleUnderEitherSeparator) {
  struct Case { char separator; const std::string* expected; };
  for (const Case& c : {Case{'.', &kNineLinesPoint}, Case{',', &kNineLinesComma}}) {
    SCOPED_TRACE(std::string("separator ") + c.separator);
    for (int n = 0; n < kChannelCount; ++n) S(n).Clear();
    DrawNineLineExample();
    core.decimalSeparator = c.separator;
    core.documents.DataModified = true;
    const std::string path = PathOf(std::string("example") + c.separator + "dat");

    WriteDataFile(core, path);

    EXPECT_EQ(ReadBytes(path), *c.expected);
    EXPECT_EQ(core.documents.DataFileName, path);
    EXPECT_FALSE(core.documents.DataModified);
    const std::string caption = std::string("Acquisition de donn\xE9" "es A / D - example") + c.separator + "dat";
    EXPECT_EQ(core.windowCaption, caption);
    EXPECT_EQ(platform.windowCaption, caption);
  }
}

TEST_F(DataFileWriterTest, ReplacesAnExistingFileWhole) {
  const std::string path = PathOf("old.dat");
  // The old content is longer than the new, so any of it left after the new end would show in the
  // comparison.
  WriteBytes(path, std::string(5000, 'x'));
  DrawNineLineExample();
  WriteDataFile(core, path);
  EXPECT_EQ(ReadBytes(path), kNineLinesPoint);
}

TEST_F(DataFileWriterTest, WritesOnlyTheHeaderWhenNoInputIsShown) {
  // A hidden series is not written at all, whatever it holds.
  In(3).Caption = "Hidden";
  In(3).InputEnabled = 1;
  // The point goes in directly, without Show, so the series stays hidden. Visibility decides what
  // is written, not the enabled flag or the presence of points.
  S(3).Add(kT0, 1.5, 255);
  const std::string path = PathOf("empty.dat");
  WriteDataFile(core, path);
  EXPECT_EQ(ReadBytes(path), "VELNORIS VER 2.0\r\n");
}

TEST_F(DataFileWriterTest, PadsChannelNumbersAndWritesCaptionsAndSystemColoursAsStored) {
  // Colours are written as signed 32-bit numbers: 0x80000005 is -2147483648 + 5 = -2147483643,
  // while 0x00FFFFFF stays positive as 16777215.
  Show(5, "", 0x80000005u);  // a system colour: top bit set, written negative
  Show(42, "a=b;c=;", 0);
  Show(127, "\xE9\xE8\xFF", 0x00FFFFFFu);
  const std::string path = PathOf("keys.dat");
  WriteDataFile(core, path);
  EXPECT_EQ(ReadBytes(path),
            "VELNORIS VER 2.0\r\n"
            "COLOR_  5=-2147483643\r\n"
            "COLOR_ 42=0\r\n"
            "COLOR_127=16777215\r\n"
            "TITLE_  5=\r\n"
            "TITLE_ 42=a=b;c=;\r\n"
            "TITLE_127=\xE9\xE8\xFF\r\n");
}

// An input shown after the points were drawn takes the lanes of the others by position, but
// each series' points stay where they were drawn: the writer takes off the lane they were
// stored at, and the file holds the values that were drawn.
TEST_F(DataFileWriterTest, WritesTheDrawnValuesWhateverIsShownSince) {
  DrawNineLineExample();
  Show(65, "New", 7);  // shown after the points were drawn: by position 65 lane 1, 64 lane 2, 0 lane 3
  const std::string path = PathOf("shifted.dat");
  WriteDataFile(core, path);
  EXPECT_EQ(ReadBytes(path),
            "VELNORIS VER 2.0\r\n"
            "COLOR_  0=65280\r\nCOLOR_ 64=255\r\nCOLOR_ 65=7\r\n"
            "TITLE_  0=Entr\xE9" "e_A1\r\nTITLE_ 64=Entr\xE9" "e_D1\r\nTITLE_ 65=New\r\n"
            "64;38000.500000000000000;0.900;\r\n"
            "64;38000.500011574076800;0.010;\r\n"
            "0;38000.500000000000000;2.500;\r\n"
            "0;38000.500011574076800;2.750;\r\n");
}

TEST_F(DataFileWriterTest, ValuesWithoutFixedFormFailOnlyTheirOwnLineWhenReadBack) {
  Show(1, "A", 1);
  const double values[] = {0.5, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e20, -1e18, 0.75};
  double t = 38000.0;
  for (double v : values) PlotAnalogPoint(core.series, core.channels, 1, 1, v, t += 0.25);
  const std::string path = PathOf("nonfinite.dat");
  WriteDataFile(core, path);
  EXPECT_EQ(ReadBytes(path),
            "VELNORIS VER 2.0\r\nCOLOR_  1=1\r\nTITLE_  1=A\r\n"
            "1;38000.250000000000000;0.500;\r\n"
            "1;38000.500000000000000;NAN;\r\n"
            "1;38000.750000000000000;INF;\r\n"
            "1;38001.000000000000000;-INF;\r\n"
            "1;38001.250000000000000;OVERFLOW;\r\n"
            "1;38001.500000000000000;-OVERFLOW;\r\n"
            "1;38001.750000000000000;0.750;\r\n");

  Core other{platform, clock, '.'};
  SetCapacities(other, 64, 64);
  ReadDataFile(other, path, true);
  ASSERT_EQ(other.series[1].Count(), 2u);
  EXPECT_EQ(other.series[1].Point(0).x, 38000.25);
  EXPECT_EQ(other.series[1].Point(0).y, 1.5);
  EXPECT_EQ(other.series[1].Point(1).x, 38001.75);
  EXPECT_EQ(other.series[1].Point(1).y, 1.75);
  EXPECT_EQ(other.channels.Inputs[1].Caption, "A");
}

TEST_F(DataFileWriterTest, LineBreaksInACaptionAreWrittenAsSpacesSoTheTitleStaysOneLine) {
  // A plug-in label may carry any byte; a break would cut the title line and turn its rest
  // into a line of its own (here one that would recolour channel 6).
  Show(5, "a\r\nCOLOR_  6=1\rb\nc", 9);
  const std::string path = PathOf("broken_caption.dat");
  WriteDataFile(core, path);
  // Each CR or LF becomes one space, so the pair after "a" gives two spaces and the single breaks
  // give one each.
  EXPECT_EQ(ReadBytes(path),
            "VELNORIS VER 2.0\r\nCOLOR_  5=9\r\nTITLE_  5=a  COLOR_  6=1 b c\r\n");
  Core other{platform, clock, '.'};
  SetCapacities(other, 64, 64);
  // A marker colour: if the caption's second part were read as a line of its own, it would become
  // 1.
  other.channels.Inputs[6].LineColor = 77;
  ReadDataFile(other, path, true);
  EXPECT_EQ(other.channels.Inputs[5].Caption, "a  COLOR_  6=1 b c");
  EXPECT_EQ(other.channels.Inputs[6].LineColor, 77u);
}

// Keeps the process's file-size limit low for one scope, as a full disk would.
class FileSizeLimit {
 public:
  // The limit applies to the whole process, so while this object lives any other file written
  // would be held to it too.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // The default action of SIGXFSZ ends the process, which would take the whole test run with it.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    // Starts from the saved limits so that the hard limit stays as it was. Only the soft one is
    // lowered, and an ordinary process may raise that again in the destructor.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

TEST_F(DataFileWriterTest, FailedWriteLeavesOldFileAndStateUnchanged) {
  const std::string path = PathOf("keep.dat");
  WriteBytes(path, kNineLinesComma);
  Show(0, "Big", 1);
  for (int i = 0; i < 100000; ++i) PlotAnalogPoint(core.series, core.channels, 0, 1, 0.5, 38000.0 + i);
  core.documents.DataFileName = "before.dat";
  core.documents.DataModified = true;
  const int captionChanges = platform.captionChanges;

  try {
    FileSizeLimit limit(64 * 1024);
    WriteDataFile(core, path);
    FAIL() << "no error raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), "Impossible de cr\xE9" "er le fichier " + path + " : le fichier d\xE9passe la taille permise.");
  }
  EXPECT_EQ(ReadBytes(path), kNineLinesComma);
  EXPECT_EQ(core.documents.DataFileName, "before.dat");
  EXPECT_TRUE(core.documents.DataModified);
  EXPECT_EQ(platform.captionChanges, captionChanges);
  // No temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(DataFileWriterTest, FileThatCannotBeCreatedRaisesTheCreateError) {
  const std::string path = PathOf("missing/folder/x.dat");
  core.documents.DataModified = true;
  try {
    WriteDataFile(core, path);
    FAIL() << "no error raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), "Impossible de cr\xE9" "er le fichier " + path + " : le dossier n'existe pas.");
  }
  EXPECT_EQ(core.documents.DataFileName, "");
  EXPECT_TRUE(core.documents.DataModified);
  EXPECT_EQ(platform.captionChanges, 0);
}

}  // namespace
}  // namespace velnoris::data_file_test
