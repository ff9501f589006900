// The host with the real _Simulation.hwl of the program folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/number_format.h"
#include "engine/core.h"
#include "host/plugin_registry.h"
#include "tests/host/host_test_folder.h"
#include "engine/plugin_activation.h"

namespace velnoris::host_test {
namespace {

// The stated generator, written out here: state := state * 134775813 + 1 (mod 2^32), the draw in
// [0, n) being the upper 32 bits of the 64-bit product new state * n.
struct ReferenceGenerator {
  uint32_t state = 0;
  uint32_t Draw(uint32_t n) {
    // Unsigned 32-bit arithmetic wraps by itself, which is the modulo 2^32. From state 0 the first
    // new state is 1, the second 134775814.
    state = state * 134775813u + 1u;
    // Widened before multiplying, or the upper half would be lost. With n = 1000, state 1 draws 0
    // and state 134775814 draws 31.
    return static_cast<uint32_t>((uint64_t{state} * n) >> 32);
  }
};

struct ReferenceScan {
  AnalogValues analog{};
  DigitalValues digital{};
};

// The analog draws all come before the digital ones, and the generator is taken by reference so
// that the next scan continues from the state this one left. Another order would shift every later
// value.
ReferenceScan NextReferenceScan(ReferenceGenerator& generator) {
  ReferenceScan scan;
  for (auto& value : scan.analog) value = generator.Draw(1000) / 1000.0;
  // With n = 2 the draw is simply the top bit of the new state.
  for (auto& state : scan.digital) state = static_cast<hwl_flag>(generator.Draw(2));
  return scan;
}

class SimulationHostTest : public HostTest {
 protected:
  void SetUp() override {
    folder.CopyIn(std::string(VELNORIS_BIN_DIR) + "/_Simulation.hwl", "_Simulation.hwl");
  }
};

TEST_F(SimulationHostTest, ScanDescribesIt) {
  ScanPlugins(core.host, core);
  ASSERT_EQ(core.host.PluginList.size(), 1u);
  const TPluginEntry& row = core.host.PluginList[0];
  EXPECT_EQ(row.FileName, "_SIMULATION.HWL");
  // The literals are split after \xE9 because a hex escape takes in every hex digit that follows,
  // and the next letter is an 'e'.
  EXPECT_EQ(row.ShortDesc, "64 entr\xE9" "es anal. / 64 entr\xE9" "es num. simul\xE9" "es");
  EXPECT_EQ(row.LongDesc, "64 entr\xE9" "es analogique / 64 entr\xE9" "es num\xE9riques simul\xE9" "es");
  EXPECT_EQ(row.AnalogCapacity, "64");
  EXPECT_EQ(row.DigitalCapacity, "64");
  EXPECT_EQ(row.Resolution, "-");
  EXPECT_EQ(row.FullScale, "-");
  EXPECT_EQ(FindPluginEntry(core.host, "_simulation"), 0);
}

TEST_F(SimulationHostTest, ActivationGivesEveryChannelItsLabel) {
  ScanPlugins(core.host, core);
  // The name is passed with its description after it, and activation must still find the file.
  ActivatePlugin(core, "_SIMULATION.HWL - 64 entr\xE9" "es anal. / 64 entr\xE9" "es num. simul\xE9" "es");
  EXPECT_TRUE(platform.messages.empty());
  const TPlugin& plugin = core.host.ActivePlugin;
  ASSERT_TRUE(plugin.Loaded);
  // The path keeps the spelling of the file in the folder, although the list row and the requested
  // name are in upper case.
  EXPECT_EQ(plugin.PluginFileName, folder.Path() + "_Simulation.hwl");
  EXPECT_EQ(plugin.AnalogCapacity, 64);
  EXPECT_EQ(plugin.DigitalCapacity, 64);
  EXPECT_FALSE(plugin.LPTAvail || plugin.COMAvail || plugin.JOYAvail);
  EXPECT_EQ(core.statusPanels[1], "_Simulation");
  EXPECT_EQ(core.statusPanels[2], "");
  for (int k = 0; k < 64; ++k) {
    EXPECT_EQ(core.channels.Inputs[k].Caption, StrPrintf("Simul. Entr\xE9" "e anal. #%.3d", k + 1));
    // Digital channels follow the 64 analog ones, so k = 0 checks input 64 against number 001.
    EXPECT_EQ(core.channels.Inputs[64 + k].Caption, StrPrintf("Simul. Entr\xE9" "e num. #%.3d", k + 1));
  }
  // Channel defaults of an activation: 0-4 and 64-68 enabled.
  EXPECT_EQ(core.channels.Inputs[4].InputEnabled, 1);
  EXPECT_EQ(core.channels.Inputs[5].InputEnabled, 0);
  EXPECT_EQ(core.channels.Inputs[68].InputEnabled, 1);
  EXPECT_TRUE(PluginRunTest(core.host));
  EXPECT_TRUE(PluginResetHard(core.host));
}

TEST_F(SimulationHostTest, ScansFollowTheGeneratorFromStateZeroOnEveryActivation) {
  // The second round activates the plug-in again while the reference restarts at 0, so state
  // carried over from the first round would fail at scan 0.
  for (int activation = 0; activation < 2; ++activation) {
    SCOPED_TRACE(activation);
    ActivatePlugin(core, "_Simulation.hwl");
    ReferenceGenerator reference;
    for (int scan = 0; scan < 3; ++scan) {
      const ReferenceScan expected = NextReferenceScan(reference);
      AnalogValues analog;
      // Neither -1.0 nor the 7 below can come from the generator, so a channel the read leaves
      // unwritten fails the comparison.
      analog.fill(-1.0);
      DigitalValues digital;
      digital.fill(7);
      ASSERT_TRUE(PluginReadValues(core.host, analog, digital));
      // Exact equality of doubles is intended: both sides must give the same quotient of a whole
      // draw by 1000.
      EXPECT_EQ(analog, expected.analog) << "scan " << scan;
      EXPECT_EQ(digital, expected.digital) << "scan " << scan;
    }
  }
}

TEST_F(SimulationHostTest, ValuesStayInTheirRanges) {
  ActivatePlugin(core, "_Simulation.hwl");
  int ones = 0;
  for (int scan = 0; scan < 200; ++scan) {
    AnalogValues analog;
    analog.fill(-1.0);
    DigitalValues digital;
    digital.fill(7);
    ASSERT_TRUE(PluginReadValues(core.host, analog, digital));
    for (double value : analog) {
      ASSERT_GE(value, 0.0);
      // The largest draw is 999, hence 0.999 and not 1.
      ASSERT_LE(value, 0.999);
    }
    for (hwl_flag state : digital) {
      ASSERT_LE(state, 1);
      ones += state;
    }
  }
  // Both states occur (a generator stuck on one value would pass the range checks).
  EXPECT_GT(ones, 0);
  // Reached only if all 12800 states were 1.
  EXPECT_LT(ones, 200 * 64);
}

}  // namespace
}  // namespace velnoris::host_test
