// The pieces under the data-file reader and writer: the line splitter and the three line parsers.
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
#include "common/number_format.h"
#include "tests/files/data_file_fixture.h"

namespace velnoris::data_file_test {
namespace {

// ---- Line splitting ----

class DataLineReaderTest : public DataFileTest {
 protected:
  // Each view is copied into a string before Next is called again. Any result other than Line
  // stops the loop, so a read error or an overlong line shows up as a failed End check.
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
  // Only CR followed by LF counts as one line end, so "\n\r" makes two empty lines and "a\r\r\nb"
  // has one empty line in the middle. A line end at the end of the file opens no further line. A
  // zero byte is ordinary content, which is why that case gives its lengths explicitly.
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
    // PrintToString makes the control characters readable in a failure message.
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(LinesOf(c.bytes), c.lines);
  }
}

TEST_F(DataLineReaderTest, LineEndsCutByTheChunkBoundaryCountOnce) {
  // The first read takes 1 MiB: put the CR of a CR LF, or a lone CR, in its last byte.
  const std::size_t chunk = std::size_t{1} << 20;
  // One byte short of a chunk, so whatever follows head starts in the last byte of the first read.
  const std::string head(chunk - 1, 'h');
  // The LF is the first byte of the second read. The reader must remember the CR before it, or an
  // empty line would appear between the two.
  EXPECT_EQ(LinesOf(head + "\r\nnext\r\n"), (std::vector<std::string>{head, "next"}));
  // After a lone CR the next read starts with "n", which belongs to the next line and must not be
  // dropped.
  EXPECT_EQ(LinesOf(head + "\rnext"), (std::vector<std::string>{head, "next"}));
  // Here the file ends with the CR, so the reader must finish the line without a following byte.
  EXPECT_EQ(LinesOf(head + "\r"), (std::vector<std::string>{head}));
  EXPECT_EQ(LinesOf(head + "\r\n"), (std::vector<std::string>{head}));
  const std::string two = head + "x";  // a line cut by the boundary
  // The first line and its end take 4 bytes, so the boundary falls 4 bytes before the end of the
  // second line, whose two parts must be joined.
  EXPECT_EQ(LinesOf("ab\r\n" + two + "\n"), (std::vector<std::string>{"ab", two}));
}

// Lines longer than the limit come out as one TooLong each, whatever chunk boundaries they
// cross, and the lines around them are unharmed.
TEST_F(DataLineReaderTest, LinesBeyondTheLimitAreSkippedWholeWithoutBeingKept) {
  const std::size_t chunk = std::size_t{1} << 20;
  const std::string tooLong = "<too long>";
  // Works as LinesOf does, but with a chosen limit and with a marker for each TooLong result, so
  // the order of kept and skipped lines can be compared.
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
  // The limit is inclusive and leaves out the line end: with 4, "abcd" passes and "abcde" does
  // not. An overlong line counts once even if the file ends without a line end. The last case
  // keeps the same bytes as the one before by raising the limit.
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
    // Some inputs exceed 4 MiB, so the trace shows just their first 20 bytes.
    SCOPED_TRACE(c.bytes.substr(0, 20) + " limit " + std::to_string(c.limit));
    EXPECT_EQ(read(c.bytes, c.limit), c.lines);
  }
}

// ---- Line parsers ----

TEST(DataLineParserTest, DataLines) {
  // For lines that must be refused, the numbers are fillers and are not compared.
  struct Case { const char* line; char separator; bool ok; int channel; double time, value; };
  // Each of the three fields needs its closing ";", and text after the third is ignored. Blanks
  // may precede a number and follow the time or value, but not the channel. One number may hold a
  // single decimal mark, so "1,5" passes under either separator while "1,5.2" fails. Values that
  // are not finite are refused, as is channel 2147483648, one above the largest 32-bit int.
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
      // Either decimal separator, whatever the user's: ";" alone separates the fields.
      {"3;1,5;1;", '.', true, 3, 1.5, 1},
      {"3;1.5;1;", ',', true, 3, 1.5, 1},
      {"3;1.5;-0,25;", ',', true, 3, 1.5, -0.25},
      {"3;1,5;-0.25;", '.', true, 3, 1.5, -0.25},
      {"3;1,5e2;2,5E-1;", '.', true, 3, 150, 0.25},
      {"3;1,5.2;1;", '.', false, 0, 0, 0},
      {"3;1.5,2;1;", ',', false, 0, 0, 0},
      {"3;1,2,3;1;", '.', false, 0, 0, 0},
      {"3;1.2.3;1;", ',', false, 0, 0, 0},
      {"3;1;,;", '.', false, 0, 0, 0},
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
    // A wrong verdict ends the test here, before fields that may not have been filled are
    // compared.
    ASSERT_EQ(ParseDataLine(c.line, c.separator, out), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(out.channel, c.channel);
    // Times are compared exactly, so the fifteen decimals in the text must lead back to the very
    // same double.
    EXPECT_EQ(out.time, c.time);
    EXPECT_EQ(out.value, c.value);
  }
}

TEST(DataLineParserTest, ColourAndTitleLines) {
  // Both parsers get every line. "ok" is the verdict of the colour parser; a null title means the
  // title parser must refuse the line, while "" means it must accept an empty title.
  struct Case { const char* line; bool ok; int channel; int32_t color; const char* title; };
  // The title parser also takes lines that begin with COLOR_, and keeps all after the first "=",
  // blanks and further "=" included. The colour must be a whole decimal number that fits 32 signed
  // bits: 4294967295 and "5 " fail, leading blanks pass. A channel that is missing or split by a
  // blank fails in both parsers.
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
  // The sizes lie on both sides of the limit, with 4 MiB as an extreme: 1024 bytes are kept whole,
  // 1025 lose their last byte.
  for (const Case c : {Case{1023, 1023}, Case{1024, 1024}, Case{1025, 1024}, Case{4 << 20, 1024}}) {
    SCOPED_TRACE(c.length);
    std::string caption(c.length, 'c');
    // A distinct first byte shows that the start of the title is kept and that a non-ASCII byte
    // counts as one.
    caption[0] = '\xE9';
    TitleLine title;
    // An overlong title is still accepted; it is shortened, not refused.
    ASSERT_TRUE(ParseTitleLine("TITLE_  3=" + caption, title));
    EXPECT_EQ(title.channel, 3);
    EXPECT_EQ(title.title, caption.substr(0, c.kept));
  }
}

}  // namespace
}  // namespace velnoris::data_file_test
