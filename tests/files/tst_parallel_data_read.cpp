// The data-file reader on several threads against the line-by-line one, on random files: chunk
// borders inside lines and inside CR LF pairs, both decimal separators, every kind of line end,
// bad lines, out-of-range channels, colour and title lines among the data, times out of order,
// and points already in the series (Insert). Both must leave the same series and inputs.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "series/chart_series.h"
#include "common/number_format.h"
#include "files/data_file.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

std::string RandomFile(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* ends[] = {"\r\n", "\n", "\r"};
  std::string file = "VELNORIS VER 2.0";
  file += ends[pick(3)];
  const int lines = 200 + pick(2000);
  const int channels[] = {0, 1, 5, 63, 64, 65, 100, 127};
  double t = 45000.0;
  for (int i = 0; i < lines; ++i) {
    const int channel = channels[pick(8)];
    const char sep = pick(2) ? ',' : '.';
    std::string line;
    switch (pick(20)) {
      case 0: line = "COLOR_" + std::string(channel < 10 ? "  " : channel < 100 ? " " : "") + std::to_string(channel) + "=" + std::to_string(pick(100000) - 5000); break;
      case 1: line = "TITLE_ " + std::to_string(channel) + "=titre " + std::to_string(i) + ";=" ; break;
      case 2: line = "garbage " + std::to_string(i); break;
      case 3: line = std::to_string(channel) + ";45000" + sep + "5;"; break;  // a field short
      case 4: line = "200;45000.5;1.0;"; break;                                  // out of range
      case 5: line = ""; break;
      case 6: {  // numbers at the edges of what a field may hold
        const char* fields[] = {" 1.5 ", "+.5", "5.", ".", "-", "1,5", "1.2.3", "1,2.3", "1e5", "1E+2",
                                "\t7\t", "123456789012345678", "1234567890123456789", "0.0000000000000000001",
                                "1e999", "--1", "+", "1 5", "0x10", "", "99999999999999999999"};
        line = std::to_string(channel) + ";" + fields[pick(21)] + ";" + fields[pick(21)] + ";";
        break;
      }
      default: {
        t += pick(5) == 0 ? -pick(100) / 86400.0 : pick(3) / 86400.0;  // now and then earlier
        std::string time = FormatFixed18(t, 15, sep);
        std::string value = FormatFixed18((pick(20000) - 10000) / 1000.0, 3, sep);
        line = std::to_string(channel) + ";" + time + ";" + value + ";";
      }
    }
    file += line;
    file += ends[pick(3)];
  }
  if (pick(2)) file += "7;45001.25;3.5;";  // a last line without its end
  return file;
}

// Everything a read leaves behind.
struct State {
  std::vector<std::vector<series::SeriesPoint>> points;
  std::vector<bool> visible, colorEachPoint;
  std::vector<std::string> titles;
  std::vector<uint32_t> colors;
  std::vector<int> lanes;
  DataFileInputs inputs;
  bool operator==(const State& o) const {
    return points == o.points && visible == o.visible && colorEachPoint == o.colorEachPoint &&
           titles == o.titles && colors == o.colors && lanes == o.lanes && inputs.colors == o.inputs.colors &&
           inputs.shown == o.inputs.shown && inputs.titled == o.inputs.titled && inputs.titles == o.inputs.titles;
  }
};

State Read(const std::string& path, char separator, const DataFileReadControl& control, bool held) {
  series::ChartSeries series;
  DataFileInputs inputs;
  for (std::size_t n = 0; n < series::kSeriesCount; ++n) inputs.colors[n] = static_cast<uint32_t>(n * 3);
  if (held) {  // points of an earlier read, to merge with
    for (int i = 0; i < 50; ++i) series[5].Add(45000.0 + i / 8640.0, 1.5, 9);
    series[127].Add(44999.0, 2.0, 8);
  }
  int changes = 0;
  const DataFileReadResult result =
      ReadSeriesDataFile(path, separator, series, inputs, [&changes] { ++changes; }, nullptr, control);
  EXPECT_EQ(result, DataFileReadResult::Complete);
  EXPECT_EQ(changes, 1);
  State s;
  for (int n = 0; n < series::kSeriesCount; ++n) {
    std::vector<series::SeriesPoint> pts;
    for (std::size_t i = 0; i < series[n].Count(); ++i) pts.push_back(series[n].Point(i));
    s.points.push_back(pts);
    s.visible.push_back(series[n].Visible);
    s.colorEachPoint.push_back(series[n].ColorEachPoint);
    s.titles.push_back(series[n].Title);
    s.colors.push_back(series[n].Color);
    s.lanes.push_back(series[n].Lane);
  }
  s.inputs = inputs;
  return s;
}

TEST(ParallelDataReadTest, SameResultAsLineByLineOnRandomFiles) {
  test_support::TempFolder folder;
  const std::string path = folder.PathOf("random.dat");
  DataFileReadControl sequential;
  sequential.parallelFrom = UINT64_MAX;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    const std::string bytes = RandomFile(rng);
    ASSERT_TRUE(test_support::WriteBytes(path, bytes));
    DataFileReadControl parallel;
    parallel.parallelFrom = 0;
    parallel.threads = 1 + seed % 4;
    parallel.chunkBytes = 1 + rng() % 300;  // borders fall inside lines and CR LF pairs
    for (char separator : {'.', ','}) {
      for (bool held : {false, true}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " chunks " + std::to_string(parallel.chunkBytes) +
                     " separator " + separator + (held ? " insert" : " open"));
        const State expected = Read(path, separator, sequential, held);
        const State got = Read(path, separator, parallel, held);
        EXPECT_TRUE(got == expected);
        std::size_t points = 0;
        for (const auto& p : got.points) points += p.size();
        EXPECT_GT(points, 50u);
      }
    }
  }
}

// The file changed in place between the two passes (another program rewrote it): no point is
// written out of its place; the lines are read again one by one, as they are now.
TEST(ParallelDataReadTest, FileChangedBetweenThePassesIsReadLineByLine) {
  test_support::TempFolder folder;
  const std::string path = folder.PathOf("change.dat");
  std::string bytes = "VELNORIS VER 2.0\r\n";
  for (int i = 0; i < 50000; ++i) bytes += "3;" + FormatFixed18(45000.0 + i / 86400.0, 15, '.') + ";1.000;\r\n";
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  std::string changed = bytes;
  // Past the first mebibyte, which the line reader holds already.
  for (std::size_t at = changed.find("\n3;", changed.size() * 7 / 8); at < changed.size() - 200; at += 997) {
    at = changed.find("\n3;", at);
    changed[at + 1] = '4';  // some lines of channel 3 become lines of channel 4
  }
  series::ChartSeries series;
  DataFileInputs inputs;
  DataFileReadControl control;
  control.parallelFrom = 0;
  control.chunkBytes = 100000;
  control.threads = 3;
  const DataFileReadResult result = ReadSeriesDataFile(
      path, '.', series, inputs,
      [&] {  // rewritten in place, as another program writing into it would
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, changed.data(), changed.size(), 0), static_cast<ssize_t>(changed.size()));
        ::close(fd);
      },
      nullptr, control);
  EXPECT_EQ(result, DataFileReadResult::Complete);

  series::ChartSeries expected;
  DataFileInputs expectedInputs;
  DataFileReadControl sequential;
  sequential.parallelFrom = UINT64_MAX;
  ReadSeriesDataFile(path, '.', expected, expectedInputs, nullptr, nullptr, sequential);
  ASSERT_GT(expected[4].Count(), 0u);
  for (int n : {3, 4}) {
    ASSERT_EQ(series[n].Count(), expected[n].Count()) << n;
    for (std::size_t i = 0; i < series[n].Count(); ++i) EXPECT_EQ(series[n].Point(i), expected[n].Point(i));
  }
}

// A cancel while the file is scanned: the read ends with nothing changed, not even the clear.
TEST(ParallelDataReadTest, CancelWhileScanningChangesNothing) {
  test_support::TempFolder folder;
  const std::string path = folder.PathOf("big.dat");
  std::string bytes = "VELNORIS VER 2.0\r\nTITLE_  3=Nouveau\r\n";
  for (int i = 0; i < 20000; ++i) bytes += "3;" + FormatFixed18(45000.0 + i / 86400.0, 15, '.') + ";1.000;\r\n";
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  series::ChartSeries series;
  series[3].Add(44000.0, 2.0, 1);
  series[3].Visible = true;
  series[3].Title = "Ancien";
  DataFileInputs inputs;
  DataFileReadControl control;
  control.parallelFrom = 0;
  control.chunkBytes = 4096;
  control.threads = 1;
  control.cancelled = [] { return true; };  // pressed as the read starts
  bool changed = false;
  const DataFileReadResult result =
      ReadSeriesDataFile(path, '.', series, inputs, [&changed] { changed = true; }, nullptr, control);
  EXPECT_EQ(result, DataFileReadResult::Cancelled);
  EXPECT_FALSE(changed);
  EXPECT_EQ(series[3].Count(), 1u);
  EXPECT_TRUE(series[3].Visible);
  EXPECT_EQ(series[3].Title, "Ancien");
  EXPECT_FALSE(inputs.titled[3]);
}

}  // namespace
}  // namespace velnoris
