// The pieces under the data-file reader and writer: the line splitter, the three line parsers,
// and the fast number forms, which must agree with the general helpers everywhere.
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "files/data_file.h"
#include "files/data_line_reader.h"
#include "files/data_numbers.h"
#include "tests/files/tst_data_file_fixture.h"

namespace velnoris::data_file_test {
namespace {

// ---- Line splitting ----

class DataLineReaderTest : public DataFileTest {
 protected:
  std::vector<std::string> LinesOf(const std::string& bytes) {
    const std::string path = PathOf("lines.txt");
    WriteBytes(path, bytes);
    DataLineReader reader;
    EXPECT_TRUE(reader.Open(path));
    std::vector<std::string> lines;
    std::string_view line;
    DataLineReader::Result r;
    while ((r = reader.Next(line)) == DataLineReader::Result::Line) lines.emplace_back(line);
    EXPECT_EQ(r, DataLineReader::Result::End);
    return lines;
  }
};

TEST_F(DataLineReaderTest, SplitsAtCrLfLoneLfAndLoneCr) {
  using Lines = std::vector<std::string>;
  struct Case { std::string bytes; Lines lines; };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"\n\r", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\nb\r\n\r\n", {"a", "", "b", ""}},
      {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
      {"\xE9t\xE9\r\n", {"\xE9t\xE9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(LinesOf(c.bytes), c.lines);
  }
}

TEST_F(DataLineReaderTest, LineEndsCutByTheChunkBoundaryCountOnce) {
  // The first read takes 1 MiB: put the CR of a CR LF, or a lone CR, in its last byte.
  const std::size_t chunk = std::size_t{1} << 20;
  const std::string head(chunk - 1, 'h');
  EXPECT_EQ(LinesOf(head + "\r\nnext\r\n"), (std::vector<std::string>{head, "next"}));
  EXPECT_EQ(LinesOf(head + "\rnext"), (std::vector<std::string>{head, "next"}));
  EXPECT_EQ(LinesOf(head + "\r"), (std::vector<std::string>{head}));
  EXPECT_EQ(LinesOf(head + "\r\n"), (std::vector<std::string>{head}));
  const std::string two = head + "x";  // a line cut by the boundary
  EXPECT_EQ(LinesOf("ab\r\n" + two + "\n"), (std::vector<std::string>{"ab", two}));
}

// Lines longer than the limit come out as one TooLong each, whatever chunk boundaries they
// cross, and the lines around them are unharmed.
TEST_F(DataLineReaderTest, LinesBeyondTheLimitAreSkippedWholeWithoutBeingKept) {
  const std::size_t chunk = std::size_t{1} << 20;
  const std::string tooLong = "<too long>";
  auto read = [&](const std::string& bytes, std::size_t limit) {
    const std::string path = PathOf("long_lines.txt");
    WriteBytes(path, bytes);
    DataLineReader reader(limit);
    EXPECT_TRUE(reader.Open(path));
    std::vector<std::string> lines;
    std::string_view line;
    DataLineReader::Result r;
    while ((r = reader.Next(line)) == DataLineReader::Result::Line ||
           r == DataLineReader::Result::TooLong) {
      lines.push_back(r == DataLineReader::Result::Line ? std::string(line) : tooLong);
    }
    EXPECT_EQ(r, DataLineReader::Result::End);
    return lines;
  };
  using Lines = std::vector<std::string>;
  const std::string huge(2 * chunk + 5, 'x');  // crosses two chunk boundaries
  struct Case { std::string bytes; std::size_t limit; Lines lines; };
  const Case cases[] = {
      {"abcd\r\nabcde\r\nab", 4, {"abcd", tooLong, "ab"}},
      {"abcdefgh", 4, {tooLong}},
      {"abcdefgh\r", 4, {tooLong}},
      {"ab\n" + huge + "\r\nnext\r\n", 100, {"ab", tooLong, "next"}},
      {"ab\n" + huge, 100, {"ab", tooLong}},
      {huge + "\n" + huge + "\rend", 100, {tooLong, tooLong, "end"}},
      // The CR of a CR LF in the last byte of a chunk while a long line is being dropped.
      {std::string(chunk - 1, 'y') + "\r\nnext", 100, {tooLong, "next"}},
      {std::string(chunk - 1, 'y') + "\r\nnext", chunk, {std::string(chunk - 1, 'y'), "next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20) + " limit " + std::to_string(c.limit));
    EXPECT_EQ(read(c.bytes, c.limit), c.lines);
  }
}

// ---- Line parsers ----

TEST(DataLineParserTest, DataLines) {
  struct Case { const char* line; char separator; bool ok; int channel; double time, value; };
  const Case cases[] = {
      {"64;38000.500000000000000;0.900;", '.', true, 64, 38000.5, 0.9},
      {"0;38000,500011574076800;2,750;", ',', true, 0, 38000.5 + 1.0 / 86400.0, 2.75},
      {"  7; 1.5 ; -2e3 ;rest;of;line", '.', true, 7, 1.5, -2000},
      {"-3;1;1;", '.', true, -3, 1, 1},
      {"+3;1E+2;.5;", '.', true, 3, 100, 0.5},
      {"3;5.;1;", '.', true, 3, 5, 1},
      {"3;1;1", '.', false, 0, 0, 0},
      {"3;1;", '.', false, 0, 0, 0},
      {"3 ;1;1;", '.', false, 0, 0, 0},
      {"3.0;1;1;", '.', false, 0, 0, 0},
      {"$3;1;1;", '.', false, 0, 0, 0},
      {"3;1,5;1;", '.', false, 0, 0, 0},
      {"3;1.5;1;", ',', false, 0, 0, 0},
      {"3;;1;", '.', false, 0, 0, 0},
      {"3;.;1;", '.', false, 0, 0, 0},
      {"3;1e;1;", '.', false, 0, 0, 0},
      {"3;NAN;1;", '.', false, 0, 0, 0},
      {"3;1;inf;", '.', false, 0, 0, 0},
      {"3;1;-INF;", '.', false, 0, 0, 0},
      {"3;1;OVERFLOW;", '.', false, 0, 0, 0},
      {"3;1;1e999;", '.', false, 0, 0, 0},
      {"2147483648;1;1;", '.', false, 0, 0, 0},
      {"", '.', false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DataLine out;
    ASSERT_EQ(ParseDataLine(c.line, c.separator, out), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(out.channel, c.channel);
    EXPECT_EQ(out.time, c.time);
    EXPECT_EQ(out.value, c.value);
  }
}

TEST(DataLineParserTest, ColourAndTitleLines) {
  struct Case { const char* line; bool ok; int channel; int32_t color; const char* title; };
  const Case cases[] = {
      {"COLOR_  0=65280", true, 0, 65280, "65280"},
      {"COLOR_127=-2147483643", true, 127, -2147483643, "-2147483643"},
      {"COLOR_ 12=  5", true, 12, 5, "  5"},
      {"COLOR_ 12=5 ", false, 0, 0, "5 "},
      {"COLOR_ 12=", false, 0, 0, ""},
      {"COLOR_=5", false, 0, 0, nullptr},
      {"COLOR_ 12", false, 0, 0, nullptr},
      {"COLOR_1 2=5", false, 0, 0, nullptr},
      {"COLOR_ 12=0x10", false, 0, 0, "0x10"},
      {"COLOR_ 12=4294967295", false, 0, 0, "4294967295"},
      {"COLOR_999=1", true, 999, 1, "1"},  // the reader, not the parser, checks the range
      {"TITLE_ 42=a=b;c=;", false, 0, 0, "a=b;c=;"},
      {"TITLE_  1=", false, 0, 0, ""},
      {"COLO", false, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ColorLine color;
    EXPECT_EQ(ParseColorLine(c.line, color), c.ok);
    if (c.ok) {
      EXPECT_EQ(color.channel, c.channel);
      EXPECT_EQ(color.color, c.color);
    }
    TitleLine title;
    EXPECT_EQ(ParseTitleLine(c.line, title), c.title != nullptr);
    if (c.title != nullptr) {
      EXPECT_EQ(title.title, c.title);
    }
  }
}

TEST(DataLineParserTest, TitlesAreCutAt1024Bytes) {
  struct Case { std::size_t length; std::size_t kept; };
  for (const Case c : {Case{1023, 1023}, Case{1024, 1024}, Case{1025, 1024}, Case{4 << 20, 1024}}) {
    SCOPED_TRACE(c.length);
    std::string caption(c.length, 'c');
    caption[0] = '\xE9';
    TitleLine title;
    ASSERT_TRUE(ParseTitleLine("TITLE_  3=" + caption, title));
    EXPECT_EQ(title.channel, 3);
    EXPECT_EQ(title.title, caption.substr(0, c.kept));
  }
}

// ---- Number forms ----

std::string FastFixed(double value, int decimals, char separator) {
  char buf[kFixedFormCapacity];
  return std::string(buf, FormatFixed18Into(buf, value, decimals, separator));
}

TEST(DataNumberTest, FixedFormsOfTheFileFormat) {
  struct Case { double value; int decimals; const char* text; };
  const Case cases[] = {
      {38000.5, 15, "38000.500000000000000"},
      {38000.5 + 1.0 / 86400.0, 15, "38000.500011574076800"},
      {0.9, 3, "0.900"},
      {1.9 - 1, 3, "0.900"},
      {1.01 - 1, 3, "0.010"},
      {2.5, 3, "2.500"},
      {0.0005, 3, "0.001"},
      {0.00049999999999999, 3, "0.000"},
      {-0.0004, 3, "0.000"},
      {-0.0, 3, "0.000"},
      {0.0, 15, "0.000000000000000"},
      {-1.25, 3, "-1.250"},
      {999.9996, 3, "1000.000"},
      {123456789012345678.0, 3, "123456789012345680.000"},
      {1e-7, 15, "0.000000100000000"},
      {7.0, 0, "7"},
      {std::numeric_limits<double>::quiet_NaN(), 3, ""},
      {std::numeric_limits<double>::infinity(), 3, ""},
      {1e18, 3, ""},
      {-1e18, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FastFixed(c.value, c.decimals, '.'), c.text);
  }
  EXPECT_EQ(FastFixed(-2.75, 3, ','), "-2,750");
}

// The fast form must be FormatFixed18 itself: compare both over the magnitudes files hold and
// over the bit patterns of every range, for every number of decimals.
TEST(DataNumberTest, FastFixedFormAgreesWithFormatFixed18) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> days(30000.0, 60000.0), values(-2000.0, 2000.0);
  std::uniform_int_distribution<uint64_t> bits(0, 0x43ABC16D674EC7FFull);  // |x| < 1e18
  std::uniform_int_distribution<int> decimals(0, 15);
  std::vector<double> samples = {0.5, 0.05, 0.005, 0.0005, 5e-16, 1.5, 2.5e-4, 9.9999999999999995,
                                 0.9999999999999999, 999999999999999872.0, 99999999999999984.0,
                                 1e-5, 9.99999e-6, 1e17, 4.9406564584124654e-324,
                                 2.2250738585072014e-308, 1099511627776.015625};
  for (int i = 0; i < 20000; ++i) {
    samples.push_back(days(random));
    samples.push_back(values(random));
    samples.push_back(std::round(values(random) * 1000) / 1000 + 3);
    samples.push_back(std::bit_cast<double>(bits(random)));
  }
  int mismatches = 0;
  for (double v : samples) {
    for (double s : {v, -v}) {
      const int d = decimals(random);
      for (int dec : {3, 15, d}) {
        const std::string expected = FormatFixed18(s, dec, ',');
        if (FastFixed(s, dec, ',') != expected && ++mismatches <= 10) {
          ADD_FAILURE() << "value " << std::hexfloat << s << " decimals " << dec << ": "
                        << FastFixed(s, dec, ',') << " instead of " << expected;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(DataNumberTest, FieldParsersAgreeWithTheGeneralOnes) {
  const char* texts[] = {"1", " 1.5 ", "\t-1.5\t", "+1.5", "-.5", "5.", ".", "", " ", "-", "+",
                         "1e5", "1E-5", "1e+05", "1e", "1e+", "e5", "1.2.3", "1,5", "1 5",
                         "NAN", "nan", "INF", "inf", "-INF", "infinity", "0x10", "--1", "1e400",
                         "-1e400", "1e-400", "4.9e-324", "38000.500011574076800",
                         "00000000000000000000000000000000000000000000000000000000000000000001.5",
                         "1.000000000000000000000000000000000000000000000000000000000000000001",
                         "5.000", ".000", "-0.000", "-0", "000.000100", "1000000000000000000000000",
                         "0.000000000000000000000000000001", "1e-30", "0.9e23", "0.1e-22",
                         "123456789012345.6", "1234567890123456", "9007199254740993",
                         "12345678901234567890", "0.12345678901234567890", "1.e5", ".5e-3"};
  for (char separator : {'.', ','}) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(text) + " with " + separator);
      const auto expected = ParseFloat(text, separator);
      const auto fast = ParseDataFloat(text, separator);
      ASSERT_EQ(fast.has_value(), expected.has_value());
      if (expected) {
        EXPECT_EQ(std::bit_cast<uint64_t>(*fast), std::bit_cast<uint64_t>(*expected));
      }
    }
  }
  // Every fixed form the writer produces reads back as the general parser reads it.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> days(30000.0, 60000.0), values(-2000.0, 2000.0);
  for (int i = 0; i < 20000; ++i) {
    for (double v : {days(random), values(random), std::ldexp(values(random), -40)}) {
      for (int decimals : {3, 15}) {
        const std::string text = FormatFixed18(v, decimals, ',');
        const auto fast = ParseDataFloat(text, ',');
        const auto expected = ParseFloat(text, ',');
        ASSERT_TRUE(fast.has_value() && expected.has_value()) << text;
        ASSERT_EQ(std::bit_cast<uint64_t>(*fast), std::bit_cast<uint64_t>(*expected)) << text;
      }
    }
  }
  struct IntCase { const char* text; std::optional<int32_t> value; };
  const IntCase ints[] = {{"0", 0}, {"  12", 12}, {"\t-7", -7}, {"+3", 3}, {"12 ", std::nullopt},
                          {"", std::nullopt}, {"-", std::nullopt}, {"1a", std::nullopt},
                          {"$10", std::nullopt}, {"0x10", std::nullopt},
                          {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
                          {"2147483648", std::nullopt}, {"99999999999", std::nullopt}};
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDecimalInt32(c.text), c.value);
  }
}

}  // namespace
}  // namespace velnoris::data_file_test
