// Reading data files: line ends, the header rule, the lane rule, malformed and out-of-range
// lines, merging (Insert) and replacing (Open), and errors that must change nothing.
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/number_format.h"
#include "files/csv_export.h"
#include "files/data_file.h"
#include "files/data_line_reader.h"
#include "tests/files/data_file_fixture.h"
#include "tests/support/odd_files.h"
#include "engine/series_plotting.h"
#include "engine/data_files.h"

namespace velnoris::data_file_test {
namespace {

constexpr double kT0 = 38000.5;
// The sum and the text 38000.500011574076800 round to the same double, so times read from a file
// are compared without a tolerance.
const double kT1 = 38000.5 + 1.0 / 86400.0;

// A copy of a point whose defaulted == is exact, so vectors of points compare in one step, order
// and count included.
struct PointXY {
  double x, y;
  bool operator==(const PointXY&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison of points fails. Seventeen
// significant digits tell any two different doubles apart, where a shorter form could print two
// unequal points alike.
void PrintTo(const PointXY& p, std::ostream* os) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "(%.17g, %.17g)", p.x, p.y);
  *os << buf;
}

std::vector<PointXY> PointsOf(const series::Series& s) {
  std::vector<PointXY> out;
  for (std::size_t i = 0; i < s.Count(); ++i) out.push_back({s.Point(i).x, s.Point(i).y});
  return out;
}

// Everything a read may change, to check that a refused file changed none of it.
struct Snapshot {
  // The four vectors are indexed by channel number. Being compared by the defaulted ==, a member
  // added here also has to be filled in Take, or it will compare equal whatever happens.
  std::vector<TInput> inputs;
  std::vector<std::vector<PointXY>> points;
  std::vector<bool> visible;
  std::vector<std::string> titles;
  int32_t alarmTotal;
  std::string fileName;
  bool modified;
  // Counts of platform calls and not their content: a refused file must not even set the same
  // caption again or ask for a repaint.
  int captionChanges, panelChanges, repaints;
  bool operator==(const Snapshot&) const = default;
};

class DataFileReaderTest : public DataFileTest {
 protected:
  Snapshot Take() {
    Snapshot s{};
    for (int n = 0; n < kChannelCount; ++n) {
      s.inputs.push_back(In(n));
      s.points.push_back(PointsOf(S(n)));
      s.visible.push_back(S(n).Visible);
      s.titles.push_back(S(n).Title);
    }
    s.alarmTotal = core.capture.AlarmTotal;
    s.fileName = core.documents.DataFileName;
    s.modified = core.documents.DataModified;
    s.captionChanges = platform.captionChanges;
    s.panelChanges = static_cast<int>(platform.statusPanelLog.size());
    s.repaints = platform.repaintCount;
    return s;
  }
  // Some state a read would change: points, a latch, the alarm count, the file name.
  void MakeBusyState() {
    Show(3, "Three", 9);
    S(3).Add(37000.0, 1.25, 9);
    In(3).InAlarm = 1;
    core.capture.AlarmTotal = 4;
    core.documents.DataFileName = "before.dat";
    core.documents.DataModified = true;
  }
  // The content of the nine-line example: 64 in lane 1, 0 in lane 2.
  void ExpectNineLineExample() {
    EXPECT_EQ(In(0).Caption, "Entr\xE9" "e_A1");
    EXPECT_EQ(In(0).LineColor, 65280u);
    EXPECT_EQ(In(64).Caption, "Entr\xE9" "e_D1");
    EXPECT_EQ(In(64).LineColor, 255u);
    EXPECT_EQ(PointsOf(S(0)), (std::vector<PointXY>{{kT0, 4.5}, {kT1, 4.75}}));
    EXPECT_EQ(PointsOf(S(64)), (std::vector<PointXY>{{kT0, 1.9}, {kT1, 1.01}}));
    EXPECT_TRUE(S(0).Visible);
    EXPECT_TRUE(S(64).Visible);
    EXPECT_EQ(S(0).Title, "Entr\xE9" "e_A1");
    EXPECT_EQ(S(64).Color, 255u);
  }
};

TEST_F(DataFileReaderTest, EveryKindOfLineEndReadsTheSame) {
  for (const char* name : {"crlf_endings.dat", "lf_endings.dat", "cr_endings.dat",
                           "no_final_newline.dat", "mixed_endings.dat"}) {
    SCOPED_TRACE(name);
    core.documents.DataModified = true;
    ReadDataFile(core, Fixture(name), true);
    ExpectNineLineExample();
    EXPECT_EQ(core.documents.DataFileName, Fixture(name));
    EXPECT_FALSE(core.documents.DataModified);
    EXPECT_EQ(platform.windowCaption, std::string("Acquisition de donn\xE9" "es A / D - ") + name);
  }
}

TEST_F(DataFileReaderTest, FrenchFileReadsUnderCommaSeparator) {
  // The separator comes from the program's setting and is not worked out from the file, as the
  // next test shows with the same file and the default setting.
  core.decimalSeparator = ',';
  ReadDataFile(core, Fixture("comma_separator.dat"), true);
  ExpectNineLineExample();
}

// A file keeps the separator of the machine that wrote it: records of a headless run under
// LANG=C open on a French desktop, and the reverse, with every point.
TEST_F(DataFileReaderTest, EitherSeparatorReadsUnderEitherLocale) {
  struct Case { const char* file; char user; };
  const Case cases[] = {{"comma_separator.dat", ','}, {"comma_separator.dat", '.'},
                        {"lf_endings.dat", ','}, {"lf_endings.dat", '.'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " read under '" + c.user + "'");
    In(0).InputEnabled = 0;
    In(64).InputEnabled = 0;
    core.decimalSeparator = c.user;
    ReadDataFile(core, Fixture(c.file), true);
    ExpectNineLineExample();
  }
}

// Written under one separator, read under the other: the same points, to the last bit.
TEST_F(DataFileReaderTest, WrittenUnderOneSeparatorReadsBackUnderTheOther) {
  for (char writer : {'.', ','}) {
    for (char reader : {'.', ','}) {
      SCOPED_TRACE(std::string("written '") + writer + "', read '" + reader + "'");
      Core source(platform, clock, writer);
      source.host.ActivePlugin.AnalogCapacity = 64;
      source.host.ActivePlugin.DigitalCapacity = 64;
      source.channels.Inputs[3].InputEnabled = 1;
      source.channels.Inputs[70].InputEnabled = 1;
      ReinitSeries(source.series, source.channels, source.host.ActivePlugin, source.platform);
      for (int i = 0; i < 20; ++i) {
        const double t = 45000.25 + i / 86400.0;
        PlotAnalogPoint(source.series, source.channels, 3, 2, -1.5 + i * 0.125, t);
        PlotDigitalPoint(source.series, source.channels, 70, 1, static_cast<uint8_t>(i % 2), t);
      }
      const std::string path = PathOf("sep.dat");
      WriteDataFile(source, path);
      ASSERT_NE(ReadBytes(path).find(std::string("45000") + writer + "25"), std::string::npos);

      Core target(platform, clock, reader);
      target.host.ActivePlugin.AnalogCapacity = 64;
      target.host.ActivePlugin.DigitalCapacity = 64;
      ReadDataFile(target, path, true);
      for (int channel : {3, 70}) {
        ASSERT_EQ(target.series[channel].Count(), 20u) << channel;
        for (std::size_t i = 0; i < 20; ++i) {
          EXPECT_EQ(target.series[channel].Point(i).x, source.series[channel].Point(i).x);
          EXPECT_EQ(target.series[channel].Point(i).y, source.series[channel].Point(i).y);
        }
      }
    }
  }
}

// A file large enough to be read on several threads: "Annuler" while it is scanned leaves the
// chart, the inputs and the file name as they were (Open has not even cleared the chart).
TEST_F(DataFileReaderTest, CancelWhileALargeFileIsScannedChangesNothing) {
  const std::string path = PathOf("grand.dat");
  std::string bytes = "VELNORIS VER 2.0\r\nCOLOR_  3=77\r\nTITLE_  3=Nouveau\r\n";
  while (bytes.size() < (std::size_t{9} << 20))
    bytes += "3;" + FormatFixed18(45000.0 + static_cast<double>(bytes.size()) / 1e9, 15, '.') + ";1.000;\r\n";
  WriteBytes(path, bytes);
  MakeBusyState();
  const Snapshot before = Take();
  platform.pressCancel = true;
  ReadDataFile(core, path, true);
  EXPECT_EQ(platform.cancelOffers, (std::vector<bool>{true, false}));
  EXPECT_TRUE(Take() == before);
  // Not pressed, the same file reads whole.
  platform.pressCancel = false;
  ReadDataFile(core, path, true);
  EXPECT_GT(S(3).Count(), 200000u);
  EXPECT_EQ(In(3).Caption, "Nouveau");
}

// Reading `path` raises "Le fichier <path> n'est pas un fichier de données." and changes nothing.
void ExpectNotADataFile(Core& core, const std::string& path) {
  try {
    ReadDataFile(core, path, true);
    ADD_FAILURE() << "no error raised for " << path;
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), "Le fichier " + path + " n'est pas un fichier de donn\xE9" "es.");
  }
}

TEST_F(DataFileReaderTest, WrongHeaderIsToldAndChangesNothing) {
  const std::string body = "COLOR_  3=1\r\nTITLE_  3=Changed\r\n3;38000.5;0.5;\r\n";
  const std::vector<std::string> headers = {
      "VELNORIS VER 2.0 ", " VELNORIS VER 2.0", "velnoris ver 2.0", "VELNORIS VER 2.00",
      "\xEF\xBB\xBFVELNORIS VER 2.0", "", "VELNORIS VER 2.0;"};
  MakeBusyState();
  const Snapshot before = Take();
  ExpectNotADataFile(core, Fixture("wrong_header.dat"));
  EXPECT_TRUE(Take() == before) << "wrong_header.dat";
  for (std::size_t i = 0; i < headers.size(); ++i) {
    SCOPED_TRACE("header \"" + headers[i] + "\"");
    const std::string path = PathOf("header" + std::to_string(i) + ".dat");
    WriteBytes(path, headers[i] + "\r\n" + body);
    ExpectNotADataFile(core, path);
    EXPECT_TRUE(Take() == before);
  }
}

TEST_F(DataFileReaderTest, EmptyFileRaisesAnErrorAndChangesNothing) {
  MakeBusyState();
  const Snapshot before = Take();
  const std::string path = Fixture("empty.dat");
  try {
    ReadDataFile(core, path, true);
    // Reached only when nothing was thrown; without it a silent return would pass.
    FAIL() << "no error raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), "Le fichier " + path + " est vide.");
  }
  EXPECT_TRUE(Take() == before);
}

TEST_F(DataFileReaderTest, FileThatCannotBeReadRaisesAnErrorAndChangesNothing) {
  MakeBusyState();
  const Snapshot before = Take();
  struct Case { std::string path, expectedStart; };
  const Case cases[] = {
      {PathOf("missing.dat"), "Impossible d'ouvrir le fichier " + PathOf("missing.dat")},
      // A folder is no data file.
      {dir_, "Le fichier " + dir_ + " n'est pas un fichier ordinaire."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      ReadDataFile(core, c.path, true);
      FAIL() << "no error raised";
    } catch (const Error& e) {
      EXPECT_EQ(e.Text().substr(0, c.expectedStart.size()), c.expectedStart);
    }
    EXPECT_TRUE(Take() == before);
  }
}

// A FIFO, a device or a socket given as a data file is refused at once, without waiting for a
// writer or reading a device (which, as /dev/zero, may never end: /dev/null stands for it here,
// so that a regression fails instead of hanging).
TEST_F(DataFileReaderTest, AnythingButARegularFileIsRefusedWithoutReading) {
  MakeBusyState();
  const Snapshot before = Take();
  const std::string fifo = PathOf("fifo.dat");
  ASSERT_TRUE(test_support::MakeFifo(fifo));
  const std::string device = PathOf("null.dat");
  ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  const std::string socketPath = PathOf("socket.dat");
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const std::string& path : {fifo, device, socketPath}) {
    SCOPED_TRACE(path);
    std::string message;
    const bool returned = test_support::ReturnsWithinASecond(
        [&] {
          try {
            ReadDataFile(core, path, true);
          } catch (const Error& e) {
            message = e.Text();
          }
        },
        fifo);
    EXPECT_TRUE(returned);
    EXPECT_EQ(message, "Le fichier " + path + " n'est pas un fichier ordinaire.");
    EXPECT_TRUE(Take() == before);
  }
  ::close(listening);
}

TEST_F(DataFileReaderTest, ReadingResetsTheAlarmCountAndEveryLatch) {
  MakeBusyState();
  In(70).InAlarm = 1;
  core.capture.AlarmChanges = 2;
  ReadDataFile(core, Fixture("crlf_endings.dat"), false);
  EXPECT_EQ(core.capture.AlarmTotal, 0);
  EXPECT_EQ(platform.statusPanels[3], "Alarmes : 0 (2)");
  for (int n = 0; n < kChannelCount; ++n) EXPECT_EQ(In(n).InAlarm, 0) << n;
}

TEST_F(DataFileReaderTest, MalformedLinesAreSkippedOneByOne) {
  // Starts at 0, so the 1 checked below must come from a good data line among the malformed ones.
  In(1).InputEnabled = 0;
  ReadDataFile(core, Fixture("malformed_lines.dat"), true);
  EXPECT_EQ(In(1).LineColor, 123u);
  EXPECT_EQ(In(1).Caption, "Good");
  EXPECT_EQ(In(1).InputEnabled, 1);
  EXPECT_EQ(PointsOf(S(1)), (std::vector<PointXY>{{38000.1, 1.5}, {38000.2, 1.75}, {38000.3, 0.875}}));
  for (int n = 0; n < kChannelCount; ++n) {
    if (n != 1) {
      EXPECT_EQ(S(n).Count(), 0u) << n;
    }
  }
}

// The table of a file's values takes off the lane each channel was given when read: the same
// values whichever order the file lists its channels in.
TEST_F(DataFileReaderTest, TableOfAFileHoldsItsValuesInEitherChannelOrder) {
  const std::string ascending = "0;38000.5;1.000;\r\n1;38000.5;2.000;\r\n";
  const std::string descending = "1;38000.5;2.000;\r\n0;38000.5;1.000;\r\n";
  for (const std::string& lines : {ascending, descending}) {
    SCOPED_TRACE(lines);
    const std::string path = PathOf("two.dat");
    WriteBytes(path, "VELNORIS VER 2.0\r\nTITLE_  0=A\r\nTITLE_  1=B\r\n" + lines);
    ReadDataFile(core, path, true);
    const std::string table = PathOf("two.csv");
    WriteCsvTable(core.series, ShownInputsOf(core.series, core.channels), table);
    const std::string text = ReadBytes(table);
    const std::size_t row = text.find("\r\n") + 2;
    EXPECT_EQ(text.substr(row), "2004-01-14T12:00:00.000,1.000,2.000\r\n");
  }
}

TEST_F(DataFileReaderTest, LinesOfChannelsOutside0To127AreSkipped) {
  // These two are the ends of the valid range, where a channel number that was clamped instead of
  // skipped would leave its mark.
  const TInput before0 = In(0), before127 = In(127);
  ReadDataFile(core, Fixture("channel_out_of_range.dat"), true);
  EXPECT_EQ(In(7).LineColor, 77u);
  EXPECT_EQ(In(7).Caption, "Seven");
  EXPECT_EQ(PointsOf(S(7)), (std::vector<PointXY>{{38000.1, 1.5}}));  // the only shown: lane 1
  EXPECT_EQ(In(0), before0);
  EXPECT_EQ(In(127), before127);
  for (int n = 0; n < kChannelCount; ++n) {
    if (n != 7) {
      EXPECT_EQ(S(n).Count(), 0u) << n;
    }
  }
}

// Interleaved lines (the continuous log writes a tick after the other): every line of a
// channel takes the lane its channel got when its first line was read.
TEST_F(DataFileReaderTest, DataLinesKeepTheLaneOfTheirChannel) {
  ReadDataFile(core, Fixture("lane_interleaved.dat"), true);
  EXPECT_EQ(PointsOf(S(0)), (std::vector<PointXY>{{38000.1, 1.5}, {38000.2, 1.25}}));
  EXPECT_EQ(PointsOf(S(64)), (std::vector<PointXY>{{38000.1, 2.9}}));
}

TEST_F(DataFileReaderTest, DigitalValuesAreOnWhenTheyReachZeroPointEight) {
  ReadDataFile(core, Fixture("digital_levels.dat"), true);
  // In lane 1, a value that counts as on is stored as 1.9 and one that counts as off as 1.01.
  const std::vector<double> expected = {1.9, 1.01, 1.9, 1.01, 2.9, 1.01};
  // The test must stop here on a wrong count, because the loop asks for a point for each expected
  // value.
  ASSERT_EQ(S(64).Count(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(S(64).Point(i).y, expected[i]) << i;
}

TEST_F(DataFileReaderTest, InsertingTwiceAddsEveryPointTwiceInTimeOrder) {
  // Channel 0 already holds points on either side of the file's times, so the inserted ones have
  // to be sorted in between, not appended. The user's own y values, 9.0 and 8.0, must come through
  // unaltered.
  Show(0, "Mine", 1);
  S(0).Add(38000.6, 9.0, 1);  // later than the file's points
  S(0).Add(38000.1, 8.0, 1);  // earlier
  ReadDataFile(core, Fixture("crlf_endings.dat"), false);
  ReadDataFile(core, Fixture("crlf_endings.dat"), false);
  // Points with equal times are all kept, side by side; a second insertion is not recognised as a
  // repeat.
  EXPECT_EQ(PointsOf(S(0)), (std::vector<PointXY>{
                                {38000.1, 8.0}, {kT0, 4.5}, {kT0, 4.5}, {kT1, 4.75}, {kT1, 4.75},
                                {38000.6, 9.0}}));
  EXPECT_EQ(PointsOf(S(64)), (std::vector<PointXY>{{kT0, 1.9}, {kT0, 1.9}, {kT1, 1.01}, {kT1, 1.01}}));
}

TEST_F(DataFileReaderTest, OpenReplacesThePointsAndReinitShowsTheDrawnInputs) {
  Show(5, "Five", 2);
  // A leftover on a channel that the file also fills: had the points not been replaced, it would
  // head the list of channel 0 and break the exact comparison.
  S(5).Add(37000.0, 1.0, 2);
  S(0).Add(37000.0, 1.0, 2);
  ReadDataFile(core, Fixture("crlf_endings.dat"), true);
  ExpectNineLineExample();
  // Enabled and active but without data: shown again, empty, by the final re-initialisation.
  EXPECT_EQ(S(5).Count(), 0u);
  EXPECT_TRUE(S(5).Visible);
  EXPECT_EQ(S(5).Title, "Five");
  EXPECT_FALSE(S(6).Visible);
  EXPECT_EQ(S(6).Title, "AIn_006");
}

TEST_F(DataFileReaderTest, InputsOutsideTheActiveRangesGetTheirPointsButStayHidden) {
  // With no analog inputs and four digital ones, channel 0 falls outside the active range while
  // digital 64 stays inside. Channel 0 is still enabled and filled; just its display is held back.
  SetCapacities(core, 0, 4);
  ReadDataFile(core, Fixture("crlf_endings.dat"), true);
  EXPECT_EQ(S(0).Count(), 2u);
  EXPECT_FALSE(S(0).Visible);
  EXPECT_EQ(In(0).InputEnabled, 1);
  EXPECT_TRUE(S(64).Visible);
}

TEST_F(DataFileReaderTest, RoundTripKeepsLanesCaptionsAndColours) {
  // Shown channels from 127 down: 127, 100, 64, 63, 3, 0 get lanes 1 to 6.
  const int channels[] = {0, 3, 63, 64, 100, 127};
  int lane = 6;
  for (int n : channels) {
    Show(n, "Ch" + std::to_string(n) + "=;\xE9", 0x80000000u + static_cast<uint32_t>(n));
    for (int i = 0; i < 50; ++i) {
      const double t = 45000.25 + i / 86400.0;
      if (n < kFirstDigitalChannel) PlotAnalogPoint(core.series, core.channels, n, lane, (i * 37 % 2000 - 1000) / 1000.0 * n, t);
      else PlotDigitalPoint(core.series, core.channels, n, lane, static_cast<uint8_t>(i % 3 == 0), t);
    }
    --lane;
  }
  const std::string first = PathOf("first.dat"), second = PathOf("second.dat");
  WriteDataFile(core, first);

  Core other{platform, clock, '.'};
  SetCapacities(other, 64, 64);
  ReadDataFile(other, first, true);
  for (int n = 0; n < kChannelCount; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(other.series[n].Visible, S(n).Visible);
    EXPECT_EQ(other.channels.Inputs[static_cast<std::size_t>(n)].LineColor, In(n).LineColor);
    ASSERT_EQ(other.series[n].Count(), S(n).Count());
    for (std::size_t i = 0; i < S(n).Count(); ++i) {
      EXPECT_EQ(other.series[n].Point(i).x, S(n).Point(i).x);
      EXPECT_NEAR(other.series[n].Point(i).y, S(n).Point(i).y, 1e-9);
    }
  }
  EXPECT_EQ(other.channels.Inputs[3].Caption, "Ch3=;\xE9");
  WriteDataFile(other, second);
  EXPECT_EQ(ReadBytes(second), ReadBytes(first));
}

// The line is read as one (the data line after it is found); the caption keeps its first
// 1,024 bytes, as every caption read from a file.
TEST_F(DataFileReaderTest, LineLongerThanOneReadChunkIsReadWholeAndItsCaptionCut) {
  // Just over 3 MiB, so the line crosses three boundaries of the reader's 1 MiB chunks.
  std::string title(3 * 1024 * 1024 + 17, 'T');
  title[1] = '\xE9';
  const std::string path = PathOf("long.dat");
  WriteBytes(path, "VELNORIS VER 2.0\r\nTITLE_  9=" + title + "\r\n9;38000.5;0.5;\r\n");
  ReadDataFile(core, path, true);
  // EXPECT_TRUE with the size as message avoids printing captions of a thousand bytes or more on
  // failure.
  EXPECT_TRUE(In(9).Caption == title.substr(0, kMaxCaptionBytes)) << In(9).Caption.size();
  EXPECT_EQ(S(9).Count(), 1u);
}

TEST_F(DataFileReaderTest, FileWithoutLineEndsIsNotHeldInMemoryAndChangesNothing) {
  // A first "line" beyond the reader's limit cannot be the header: nothing changes.
  MakeBusyState();
  const Snapshot before = Take();
  const std::string path = PathOf("no_line_ends.dat");
  WriteBytes(path, "VELNORIS VER 2.0" + std::string(DataLineReader::kMaxLineLength + 1, '\0'));
  ExpectNotADataFile(core, path);
  EXPECT_TRUE(Take() == before);
}

TEST_F(DataFileReaderTest, LineBeyondTheLimitIsSkippedAndTheRestIsRead) {
  const std::string path = PathOf("overlong_title.dat");
  WriteBytes(path, "VELNORIS VER 2.0\r\nTITLE_  9=" + std::string(DataLineReader::kMaxLineLength, 'T') +
                       "\r\nTITLE_  8=Eight\r\n9;38000.5;0.5;\r\n");
  In(9).Caption = "Nine";
  ReadDataFile(core, path, true);
  EXPECT_EQ(In(9).Caption, "Nine");
  EXPECT_EQ(In(8).Caption, "Eight");
  EXPECT_EQ(PointsOf(S(9)), (std::vector<PointXY>{{38000.5, 1.5}}));
  EXPECT_EQ(core.documents.DataFileName, path);
}

}  // namespace
}  // namespace velnoris::data_file_test
