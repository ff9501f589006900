// The series table, read back by Python's csv module: an RFC 4180 reader that is not ours.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "series/chart_series.h"
#include "common/date_time.h"
#include "common/errors.h"
#include "files/csv_export.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

using Table = std::vector<std::vector<std::string>>;
using test_support::ReadBytes;
using test_support::WriteBytes;

// The "utf-8-sig" codec takes the byte order mark off, so it does not stick to the first caption.
// newline='' leaves the line ends to the csv module, and strict=True turns malformed quoting into
// an exception, which makes Python exit with a non-zero status.
constexpr const char* kReader =
    "import csv, json, sys\n"
    "delimiter = sys.argv[2] if len(sys.argv) > 2 else ','\n"
    "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
    "    rows = list(csv.reader(f, delimiter=delimiter, strict=True))\n"
    "print(json.dumps(rows, ensure_ascii=False, separators=(',', ':')))\n";

// JSON as Python's json.dumps writes it with the options above.
std::string Json(const Table& table) {
  // Cells must be UTF-8 already, as the script leaves non-ASCII characters unescaped. Quotes and
  // backslashes are the characters escaped here, so an expected cell must hold no control
  // characters. A cell a"b comes out as "a\"b".
  std::string out = "[";
  for (std::size_t r = 0; r < table.size(); ++r) {
    out += r > 0 ? ",[" : "[";
    for (std::size_t c = 0; c < table[r].size(); ++c) {
      out += c > 0 ? ",\"" : "\"";
      for (char ch : table[r][c]) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
      }
      out += '"';
    }
    out += ']';
  }
  // The line feed is the one Python's print adds.
  return out + "]\n";
}

// Googletest builds a new fixture for each test, so every test starts with an empty series and its
// own folder. Tests plot points, export them to that folder and compare what ReadBack returns with
// Json of the expected table.
class CsvExportTest : public ::testing::Test {
 protected:
  // The file as the reader sees it: its rows as JSON, or "" when it could not read them.
  std::string ReadBack(const std::string& path, char delimiter = ',') {
    // The script lands beside the exported table and stays there, so a test that lists the folder
    // must not call ReadBack first.
    const std::string script = folder_.PathOf("read.py");
    EXPECT_TRUE(WriteBytes(script, kReader));
    // The single quotes keep the shell from taking a ";" delimiter as the end of the command. The
    // path itself must hold no single quote.
    FILE* pipe = ::popen(("python3 '" + script + "' '" + path + "' '" + delimiter + "'").c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    char buffer[4096];
    // The buffer has no terminating zero, so each piece is appended by the count fread returned; a
    // count of 0 ends the loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // The exit status is known only after pclose. A failed script gives "", which can never equal
    // a Json result, since that ends in "]" and a line feed.
    return ::pclose(pipe) == 0 ? out : "";
  }
  // Stores a point as the chart does: at lane + value.
  void Plot(int channel, int lane, double time, double value) { series_[channel].Add(time, lane + value, 0); }

  series::ChartSeries series_;
  test_support::TempFolder folder_{"velnoris_csv"};
  // Times are counted in days. The 123 ms make the fraction of the seconds visible in every time
  // cell.
  const double base_ = DaysFromLocalDateTime({2024, 3, 12, 14, 5, 9, 123});
  static constexpr double kSecond = 1.0 / 86400.0;
};

TEST_F(CsvExportTest, TableReadsBackWithCaptionsValuesAndEmptyCells) {
  // Captions go in with one byte per accented letter and are expected back in UTF-8. The last
  // number of an input is the lane that Plot adds to its values: 1.5 on lane 3 is stored as 4.5
  // and must be exported as 1.500.
  const std::vector<ShownInput> inputs = {
      {0, 0, "Temp\xE9rature, \"four\"", 3},
      {5, 0, "Pression", 2},
      {64, 0, "Porte", 1},
  };
  Plot(0, 3, base_, 1.5);
  Plot(0, 3, base_ + kSecond, -0.25);
  // This value has four decimals, so the export has to round it to 12.346.
  Plot(0, 3, base_ + 2 * kSecond, 12.3456);
  Plot(0, 3, base_ + 2 * kSecond, 7.0);  // a second point at one time: a row of its own
  Plot(5, 2, base_, -2.25);
  Plot(5, 2, base_ + 2 * kSecond, 1000.0);
  Plot(5, 2, base_ + 3 * kSecond, 0.0);
  // The digital input is expected back as the bare states 1 and 0, without decimals.
  Plot(64, 1, base_ + kSecond, series::DigitalLevel(1));
  Plot(64, 1, base_ + 2 * kSecond, series::DigitalLevel(0));
  const std::string path = folder_.PathOf("table.csv");
  WriteCsvTable(series_, inputs, path);

  // A time missing from one input leaves an empty cell there. At 14:05:11 the first input has two
  // points, so the second row carries 7.000 and leaves the other columns empty instead of
  // repeating their values.
  const Table expected = {
      {"Date et heure", "Temp\xC3\xA9rature, \"four\"", "Pression", "Porte"},
      {"2024-03-12T14:05:09.123", "1.500", "-2.250", ""},
      {"2024-03-12T14:05:10.123", "-0.250", "", "1"},
      {"2024-03-12T14:05:11.123", "12.346", "1000.000", "0"},
      {"2024-03-12T14:05:11.123", "7.000", "", ""},
      {"2024-03-12T14:05:12.123", "", "0.000", ""},
  };
  EXPECT_EQ(ReadBack(path), Json(expected));

  // The reader drops the byte order mark and the quotes, so these are checked on the raw bytes.
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  // The header starts at byte 3 and includes its line feed, so its length is the position of the
  // line feed minus 3 plus 1.
  EXPECT_EQ(bytes.substr(3, bytes.find('\n') - 2),
            "Date et heure,\"Temp\xC3\xA9rature, \"\"four\"\"\",Pression,Porte\r\n");
}

// Under a locale with a decimal comma the fields are separated by ";" and the decimals written
// with ","; otherwise "," and "."; a caption holding either separator is quoted. Read back with
// the delimiter of each.
TEST_F(CsvExportTest, SeparatorsFollowTheLocalesDecimalSeparator) {
  // One caption holds ";" and the other ",", so each format meets its own field separator inside a
  // caption.
  const std::vector<ShownInput> inputs = {{0, 0, "Temp\xE9rature; four", 2}, {64, 0, "Porte, nord", 1}};
  Plot(0, 2, base_, 1.5);
  Plot(0, 2, base_ + kSecond, -1234.25);
  Plot(64, 1, base_ + kSecond, series::DigitalLevel(1));
  struct Case {
    CsvFormat format;
    char delimiter;
    const char* first;
    const char* second;
  };
  // The same two formats are reached from either side: a decimal comma implies ";" between fields,
  // and ";" between fields implies a decimal comma.
  const Case cases[] = {
      {CsvFormatForDecimalSeparator(','), ';', "1,500", "-1234,250"},
      {CsvFormatForDecimalSeparator('.'), ',', "1.500", "-1234.250"},
      {CsvFormatForFieldSeparator(';'), ';', "1,500", "-1234,250"},
      {CsvFormatForFieldSeparator(','), ',', "1.500", "-1234.250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delimiter);
    EXPECT_EQ(c.format.fieldSeparator, c.delimiter);
    // Each round writes over the table of the round before.
    const std::string path = folder_.PathOf("locale.csv");
    WriteCsvTable(series_, inputs, path, c.format);
    const Table expected = {
        {"Date et heure", "Temp\xC3\xA9rature; four", "Porte, nord"},
        {"2024-03-12T14:05:09.123", c.first, ""},
        {"2024-03-12T14:05:10.123", c.second, "1"},
    };
    EXPECT_EQ(ReadBack(path, c.delimiter), Json(expected));
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // Both captions are expected in quotes in every case, even the one that holds just the decimal
    // separator.
    const std::string header = std::string("Date et heure") + c.delimiter + "\"Temp\xC3\xA9rature; four\"" +
                               c.delimiter + "\"Porte, nord\"\r\n";
    EXPECT_EQ(bytes.substr(3, header.size()), header);
  }
}

// The shown part of the chart only: the rows of the times within the range, both ends included.
TEST_F(CsvExportTest, TimeRangeKeepsItsRowsOnly) {
  const std::vector<ShownInput> inputs = {{0, 0, "A", 1}};
  for (int i = 0; i < 10; ++i) Plot(0, 1, base_ + i * kSecond, i);
  const std::string path = folder_.PathOf("range.csv");
  // Both ends fall exactly on points. The start repeats the expression that placed point 3, and
  // the end is read from the stored point 5, so the test fails if either bound is treated as
  // exclusive.
  WriteCsvTable(series_, inputs, path, {}, {base_ + 3 * kSecond, series_[0].Point(5).x});
  const Table expected = {
      {"Date et heure", "A"},
      {"2024-03-12T14:05:12.123", "3.000"},
      {"2024-03-12T14:05:13.123", "4.000"},
      {"2024-03-12T14:05:14.123", "5.000"},
  };
  EXPECT_EQ(ReadBack(path), Json(expected));
}

TEST_F(CsvExportTest, ManySeriesMergeIntoOneRowPerTime) {
  // 40 inputs, points at random whole seconds (often shared, sometimes twice in one input).
  constexpr int kInputs = 40;
  // The fixed seed gives the same points on every run, as the standard defines the output of
  // mt19937.
  std::mt19937 random(7);
  std::vector<ShownInput> inputs;
  // time -> per input, its values at that time in arrival order
  std::map<int, std::vector<std::vector<std::string>>> byTime;
  for (int k = 0; k < kInputs; ++k) {
    // Every fourth input is digital: k = 3 uses channel 67, k = 7 channel 71. The others use
    // channel k, so no two inputs share a channel.
    const bool digital = k % 4 == 3;
    const int channel = digital ? 64 + k : k;
    const int lane = kInputs - k;
    inputs.push_back({channel, 0, "Entr\xE9" "e " + std::to_string(k), lane});
    for (int i = 0; i < 12; ++i) {
      const int second = static_cast<int>(random() % 30);
      const int state = static_cast<int>(random() % 2);
      // Analog values are multiples of 0.25, so adding and removing a whole lane number does not
      // change them.
      const double value = digital ? series::DigitalLevel(static_cast<uint8_t>(state)) : k + i * 0.25 - 5.0;
      // The times arrive in random order, so the export must sort its rows while keeping points of
      // equal time in arrival order.
      Plot(channel, lane, base_ + second * kSecond, value);
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", value);
      auto& cells = byTime[second];
      // Inputs without a point at this second get an empty list; once the list has its full size
      // this changes nothing.
      cells.resize(kInputs);
      cells[static_cast<std::size_t>(k)].push_back(digital ? std::to_string(state) : text);
    }
  }
  Table expected = {{"Date et heure"}};
  for (int k = 0; k < kInputs; ++k) expected[0].push_back("Entr\xC3\xA9" "e " + std::to_string(k));
  for (const auto& [second, cells] : byTime) {
    std::size_t rows = 0;
    // A second needs as many rows as its busiest input has points. If one input has two and the
    // rest one, the second row holds a single value.
    for (const auto& values : cells) rows = std::max(rows, values.size());
    for (std::size_t r = 0; r < rows; ++r) {
      char time[48];
      // The largest second is 9 + 29 = 38, so the minute never changes.
      std::snprintf(time, sizeof time, "2024-03-12T14:05:%02d.123", 9 + second);
      std::vector<std::string> row = {time};
      for (const auto& values : cells) row.push_back(r < values.size() ? values[r] : "");
      expected.push_back(row);
    }
  }
  const std::string path = folder_.PathOf("many.csv");
  WriteCsvTable(series_, inputs, path);
  EXPECT_EQ(ReadBack(path), Json(expected));
}

TEST_F(CsvExportTest, InputsWithoutPointsGiveTheHeaderAlone) {
  const std::string path = folder_.PathOf("empty.csv");
  WriteCsvTable(series_, {{3, 0, "A", 1}}, path);
  // The literal is split after \xBF because "D" is a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF" "Date et heure,A\r\n");
}

// Makes every write beyond `bytes` in a file fail (EFBIG) while it lives.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored before the limit drops, since its default action ends the process. Only the
  // soft limit is lowered, which lets the destructor raise it again without privileges. Both
  // settings hold for the whole process.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back up before the signal handler returns, so no write can meet the low limit
    // with the default action in place.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(CsvExportTest, FailedWriteLeavesNoFileAndTheEarlierOneWhole) {
  const std::vector<ShownInput> inputs = {{0, 0, "A", 1}};
  // Each row takes more than 23 bytes for its time alone, so the table is far larger than the 4096
  // bytes allowed below.
  for (int i = 0; i < 20000; ++i) Plot(0, 1, base_ + i * kSecond, i);

  const std::string missing = folder_.PathOf("missing/table.csv");
  try {
    WriteCsvTable(series_, inputs, missing);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), "Impossible de cr\xE9" "er le fichier " + missing + " : le dossier n'existe pas.");
  }
  // The export must report the missing folder, not create it.
  EXPECT_FALSE(std::filesystem::exists(folder_.PathOf("missing")));

  const std::string path = folder_.PathOf("table.csv");
  ASSERT_TRUE(WriteBytes(path, "earlier"));
  {
    // The inner block ends the limit before the checks that follow.
    const FileSizeLimit limit(4096);
    try {
      WriteCsvTable(series_, inputs, path);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), "Impossible de cr\xE9" "er le fichier " + path +
                              " : le fichier d\xE9passe la taille permise.");
    }
  }
  EXPECT_EQ(ReadBytes(path), "earlier");
  std::vector<std::string> names;
  // The listing shows that the failed export left no partial or temporary file beside the earlier
  // table.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"table.csv"});
}

}  // namespace
}  // namespace velnoris
