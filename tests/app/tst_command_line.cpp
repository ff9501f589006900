// The command line of the program.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace velnoris {
namespace {

// One command line and the result expected from it. Where `error` is true the other expectations
// are never compared, so their values in such a row mean nothing.
struct Case {
  std::vector<std::string> args;
  bool headless, help, version;
  // nullopt stands for an option that was not given, which must stay distinct from a given 0, as
  // in the `--seconds=0` row.
  std::optional<int> seconds;
  std::optional<std::string> config;
  bool error;
};

// Values are accepted both as the next argument and after "=", and options in either order. The
// refused rows cover a missing or empty value, a negative number, trailing letters, a number too
// large for a 32-bit int, a misspelt option, a file beside --headless and a third name after
// --export.
TEST(CommandLine, ParsesEveryForm) {
  const std::vector<Case> cases = {
      {{}, false, false, false, std::nullopt, std::nullopt, false},
      {{"--headless"}, true, false, false, std::nullopt, std::nullopt, false},
      {{"--headless", "--seconds", "30"}, true, false, false, 30, std::nullopt, false},
      {{"--seconds=0", "--headless"}, true, false, false, 0, std::nullopt, false},
      {{"--headless", "--config", "essai.hwc"}, true, false, false, std::nullopt, "essai.hwc", false},
      {{"--config=a b.hwc"}, false, false, false, std::nullopt, "a b.hwc", false},
      {{"--help"}, false, true, false, std::nullopt, std::nullopt, false},
      {{"-h"}, false, true, false, std::nullopt, std::nullopt, false},
      {{"--version"}, false, false, true, std::nullopt, std::nullopt, false},
      {{"--seconds"}, false, false, false, std::nullopt, std::nullopt, true},
      {{"--seconds", "-1"}, false, false, false, std::nullopt, std::nullopt, true},
      {{"--seconds", "2s"}, false, false, false, std::nullopt, std::nullopt, true},
      {{"--seconds", "99999999999"}, false, false, false, std::nullopt, std::nullopt, true},
      {{"--config"}, false, false, false, std::nullopt, std::nullopt, true},
      {{"--config="}, false, false, false, std::nullopt, std::nullopt, true},
      {{"--headles"}, false, false, false, std::nullopt, std::nullopt, true},
      {{"file.dat"}, false, false, false, std::nullopt, std::nullopt, false},
      {{"--headless", "file.dat"}, false, false, false, std::nullopt, std::nullopt, true},
      {{"--export", "a.dat", "b.png", "c.dat"}, false, false, false, std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    // The brackets show where each argument ends in a failure message: `[--config=a b.hwc]` is one
    // argument, not two.
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    const CommandLine line = ParseCommandLine(c.args);
    // Only the presence of an error is compared, so messages can be reworded freely; the text is
    // printed to help when a row fails.
    EXPECT_EQ(!line.error.empty(), c.error) << joined << " " << line.error;
    if (c.error) continue;
    EXPECT_EQ(line.headless, c.headless) << joined;
    EXPECT_EQ(line.help, c.help) << joined;
    EXPECT_EQ(line.version, c.version) << joined;
    EXPECT_EQ(line.seconds, c.seconds) << joined;
    EXPECT_EQ(line.config, c.config) << joined;
  }
}

// The option may stand before or after --export and takes ";" or ",". Another character, a missing
// value, or a valid separator without --export is an error.
TEST(CommandLine, CsvSeparatorWithExportOnly) {
  struct SeparatorCase {
    std::vector<std::string> args;
    // Without the option the parser must leave this unset instead of filling in a default, so that
    // a caller can tell that no choice was made.
    std::optional<char> separator;
    bool error;
  };
  const std::vector<SeparatorCase> cases = {
      {{"--export", "a.dat", "b.csv"}, std::nullopt, false},
      {{"--export", "a.dat", "b.csv", "--csv-separator", ";"}, ';', false},
      {{"--csv-separator=,", "--export", "a.dat", "b.csv"}, ',', false},
      {{"--export", "a.dat", "b.csv", "--csv-separator", "|"}, std::nullopt, true},
      {{"--export", "a.dat", "b.csv", "--csv-separator"}, std::nullopt, true},
      {{"--csv-separator", ";"}, std::nullopt, true},
  };
  for (const SeparatorCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    // The last argument labels the row, so every row needs at least one argument: back() on an
    // empty vector is undefined.
    EXPECT_EQ(!line.error.empty(), c.error) << c.args.back() << " " << line.error;
    if (!c.error) {
      EXPECT_EQ(line.csvSeparator, c.separator) << c.args.back();
    }
  }
}

// Files in their order, whatever options stand between them; after "--" even a name that
// starts with "-" is a file.
TEST(CommandLine, FilesForTheWindow) {
  // In the third row x.hwc is taken as the value of --config and must not show up among the files,
  // while banc.hwc in the second row, with no option before it, is kept as a file.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> files;
  } cases[] = {
      {{"essai.dat"}, {"essai.dat"}},
      {{"a.dat", "b.dat", "banc.hwc"}, {"a.dat", "b.dat", "banc.hwc"}},
      {{"a.dat", "--config", "x.hwc", "/tmp/b c.dat"}, {"a.dat", "/tmp/b c.dat"}},
      {{"--", "-moins.dat", "--help"}, {"-moins.dat", "--help"}},
      {{"--help"}, {}},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    // Every row here must parse, including the one with --help and no file at all.
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.files, c.files);
  }
  EXPECT_FALSE(ParseCommandLine({"--", "-x"}).help);
  EXPECT_NE(ParseCommandLine({"-x.dat"}).error, "");  // an option, and an unknown one
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = UsageText();
  // This list is kept by hand: an option is checked only once its name is added here. The search
  // looks for the bare name, so layout and wording of the usage text may change.
  for (const char* option : {"--headless", "--seconds", "--config", "--help", "--version", "--csv-separator"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace velnoris
