// The lines of an INI text in memory: what the document holds after writes is what a fresh read
// of its text would hold, so the lines it builds itself (added keys, moved headers, the section
// it remembers) never drift from the parse.
#include "files/ini_document.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velnoris {
namespace {

struct Write {
  std::string section, key, value;
};

struct WriteCase {
  const char* name;
  std::string text;
  std::vector<Write> writes;
  std::string expected;  // the text after the writes; empty: only the agreement is checked
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

const WriteCase kWriteCases[] = {
    // A key added to an earlier section moves the later headers down: the section written just
    // before must still be found where it now is.
    {"KeyAddedBeforeTheSectionLastWritten",
     "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
     {{"B", "y", "3"}, {"A", "added", "1"}, {"B", "y", "4"}, {"b", "z", "5"}},
     "[A]\r\nx=1\r\nadded=1\r\n[B]\r\ny=4\r\nz=5\r\n"},
    {"SectionsAddedThenWrittenAgainInTurn",
     "",
     {{"S1", "k", "1"}, {"S2", "k", "2"}, {"S1", "j", "3"}, {"s2", "K", "4"}, {"S1", "k", "5"}},
     "[S1]\r\nk=5\r\nj=3\r\n[S2]\r\nk=4\r\n"},
    // Blanks after "=" belong to the line's layout: kept when the value changes, whether the
    // line was read or added.
    {"BlanksBeforeAValueAreKeptWhenItChanges",
     "[S]\nold=   1\n",
     {{"S", "new", "   2"}, {"S", "new", "3"}, {"S", "old", "4"}},
     "[S]\nold=   4\nnew=   3\n"},
    // Names that are not plain: each line written must read back as the parse reads it.
    {"NamesThatReadAsOtherLines",
     "[S]\r\nk=1\r\n",
     {{"S", "[T]", "v"}, {"S", "k", "2"}, {"S", ";note", "v"}, {"S", "a=b", "c"}, {"S", "a", "d"},
      {"S", "Two Words", "x"}, {"S", "line\r", "y"}, {"S", "tab\t", "z"}, {"T", "k", "3"}},
     ""},
    {"SectionNamesThatReadAsOtherNames",
     "",
     {{"a]b", "k", "1"}, {"a]b", "k", "2"}, {" c ", "k", "3"}, {"C", "j", "4"}, {"\xC9t\xE9", "k", "5"},
      {"\xE9t\xE9", "k", "6"}, {"\xC9T\xE9", "k", "7"}},
     ""},
    // Names of one length that differ only past their first letters, as the input sections do.
    {"NamesAlikeButForALetter",
     "[AIn_000]\r\nMinLimit=1\r\n[AIn_001]\r\nMinLimit=2\r\n",
     {{"AIn_001", "MaxLimit", "3"}, {"AIn_000", "MaxLimit", "4"}, {"AIn_001", "minlimit", "5"}},
     "[AIn_000]\r\nMinLimit=1\r\nMaxLimit=4\r\n[AIn_001]\r\nMinLimit=5\r\nMaxLimit=3\r\n"},
    {"LastLineWithoutAnEnding",
     "[S]\nk=1",
     {{"S", "j", "2"}, {"U", "k", "3"}},
     "[S]\nk=1\nj=2\n[U]\nk=3\n"},
};

class IniDocumentWrites : public ::testing::TestWithParam<WriteCase> {};

// Every value of every section written, as the document answers it.
std::vector<std::string> Answers(const IniDocument& doc, const std::vector<Write>& writes) {
  std::vector<std::string> out;
  for (const Write& w : writes) {
    const auto value = doc.Value(w.section, w.key);
    out.push_back(w.section + "|" + w.key + "|" + (value ? std::string(*value) : "<none>"));
    for (const std::string& key : doc.SectionKeys(w.section)) out.push_back(w.section + "|" + key);
  }
  return out;
}

TEST_P(IniDocumentWrites, HoldWhatAFreshReadOfTheirTextHolds) {
  const WriteCase& c = GetParam();
  IniDocument kept(c.text);   // written to all along
  std::string reread = c.text;  // read anew before each write
  for (std::size_t i = 0; i < c.writes.size(); ++i) {
    const Write& w = c.writes[i];
    kept.SetValue(w.section, w.key, w.value);
    IniDocument fresh(reread);
    fresh.SetValue(w.section, w.key, w.value);
    reread = fresh.Serialize();
    ASSERT_EQ(kept.Serialize(), reread) << "after write " << i;
    ASSERT_EQ(Answers(kept, c.writes), Answers(IniDocument(reread), c.writes)) << "after write " << i;
  }
  if (!c.expected.empty()) {
    EXPECT_EQ(kept.Serialize(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, IniDocumentWrites, ::testing::ValuesIn(kWriteCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> values;  // key of section S, its value
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

const SplitCase kSplitCases[] = {
    {"EveryEndingInOneText", "[S]\r\na=1\nb=2\rc=3\r\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
    {"LfThenCrIsTwoEndings", "[S]\n\ra=1\n\rb=2", {{"a", "1"}, {"b", "2"}}},
    {"CrAtTheVeryEnd", "[S]\ra=1\r", {{"a", "1"}}},
    {"CrLfAcrossManyLines", "[S]\r\n\r\n\r\na=1\r\n;c\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
    {"NoEndingAtAll", "[S]", {}},
    {"BlankLinesOnly", "\n\r\n\r", {}},
};

class IniDocumentLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(IniDocumentLines, SplitAtEachEndingAndComeBackByteForByte) {
  const SplitCase& c = GetParam();
  const IniDocument doc(c.text);
  EXPECT_EQ(doc.Serialize(), c.text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : c.values) {
    keys.push_back(key);
    EXPECT_EQ(doc.Value("S", key).value_or("<none>"), value) << key;
  }
  EXPECT_EQ(doc.SectionKeys("S"), keys);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniDocumentLines, ::testing::ValuesIn(kSplitCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace velnoris
