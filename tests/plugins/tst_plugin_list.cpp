// The host's scan of the program folder as built: the five plug-ins that come with the program,
// each with its list row, in list order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core.h"
#include "host/plugin_registry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"

namespace velnoris {
namespace {

using test_support::FakeClock;
using test_support::FakePlatform;

// One expected list entry. Capacities are text because the list holds them as text, and "-" marks
// a column without a value.
struct Row {
  const char* fileName;
  const char* shortDesc;
  const char* longDesc;
  const char* analog;
  const char* digital;
  const char* resolution;
  const char* fullScale;  // with "." as decimal separator
};

// Rows are compared by position, so their order is part of the test: "_" comes first although its
// byte value is above the capital letters. The texts are single-byte, with \xE9 for the accented
// e. Literals are split after it where an "e" follows, because a hex escape would swallow that
// letter as another digit.
const std::vector<Row> kExpectedRows = {
    {"_SIMULATION.HWL", "64 entr\xE9" "es anal. / 64 entr\xE9" "es num. simul\xE9" "es",
     "64 entr\xE9" "es analogique / 64 entr\xE9" "es num\xE9riques simul\xE9" "es", "64", "64", "-", "-"},
    {"MIRAVEL.HWL", "11 Entr\xE9" "es Anal. sur port COM",
     "Interface 11 entr\xE9" "es analogiques bas\xE9" "e sur le Miravel", "14", "0", "10 bits", "5.00 V"},
    {"PARLIN.HWL", "5 Entr\xE9" "es Num. sur port LPT",
     "5 entr\xE9" "es num\xE9riques directes sur port imprimante", "0", "5", "-", "-"},
    {"PARMUX.HWL", "64 Entr\xE9" "es Num. sur port LPT",
     "Interface 64 entr\xE9" "es num\xE9riques bas\xE9" "e sur des composants courants", "0", "64", "-", "-"},
    {"SERLIN.HWL", "4 Entr\xE9" "es Num. sur port COM",
     "4 entr\xE9" "es num\xE9riques directes sur port s\xE9rie", "0", "4", "-", "-"},
};

// The parameter is the decimal separator handed to Core.
class BuiltPluginList : public ::testing::TestWithParam<char> {};

TEST_P(BuiltPluginList, ScanListsTheFivePluginsWithTheirRows) {
  FakePlatform platform;
  FakeClock clock;
  Core core(platform, clock, GetParam());
  core.paths.ProgramDir = std::string(VELNORIS_BIN_DIR) + "/";

  ScanPlugins(core.host, core);

  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  // Stops the test on a mismatch, since the loop below indexes PluginList up to the expected
  // count.
  ASSERT_EQ(core.host.PluginList.size(), kExpectedRows.size());
  for (std::size_t i = 0; i < kExpectedRows.size(); ++i) {
    const Row& want = kExpectedRows[i];
    const TPluginEntry& got = core.host.PluginList[i];
    SCOPED_TRACE(want.fileName);
    // Works on a copy so the shared table stays unchanged for the second run: with ',' the text
    // "5.00 V" becomes "5,00 V", and "-" is unaffected.
    std::string fullScale = want.fullScale;
    for (char& c : fullScale)
      if (c == '.') c = GetParam();
    EXPECT_EQ(got.FileName, want.fileName);
    EXPECT_EQ(got.ShortDesc, want.shortDesc);
    EXPECT_EQ(got.LongDesc, want.longDesc);
    EXPECT_EQ(got.AnalogCapacity, want.analog);
    EXPECT_EQ(got.DigitalCapacity, want.digital);
    EXPECT_EQ(got.Resolution, want.resolution);
    EXPECT_EQ(got.FullScale, fullScale);
  }
}

INSTANTIATE_TEST_SUITE_P(BothSeparators, BuiltPluginList, ::testing::Values('.', ','));

}  // namespace
}  // namespace velnoris
