// Status panels 1 and 2, the port table and the plug-in list look-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/paths.h"
#include "engine/core.h"
#include "engine/plugin_activation.h"
#include "host/plugin_files.h"
#include "host/plugin_registry.h"
#include "host/ports.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"

namespace velnoris {
namespace {

// Checks how the engine turns plug-in state into status text, and how plug-in names are ordered
// and found. The panel tests write the plug-in record and port settings straight into a real core
// built on a fake platform and clock, call the panel update, then compare the core's panel
// strings, in the port tests also with the platform's. Panel 1 carries the plug-in name and panel
// 2 the ports.
class PanelsTest : public ::testing::Test {
 protected:
  PanelsTest() : core(platform, clock, ',') {}
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  // Declared after the platform and clock because its constructor takes both: members are built in
  // declaration order and destroyed in reverse.
  Core core;
};

// The flags say which kinds the plug-in drives, the numbers which port is set for each kind; a
// number whose flag is false must not show.
struct PortCase {
  bool lpt, com, joy;
  uint16_t lptPort, comPort, joyPort;
  const char* expected;
};

class PortPanelTest : public PanelsTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortPanelTest, ShowsTheChosenPortsOfTheKindsThePluginDrives) {
  const PortCase& c = GetParam();
  core.host.ActivePlugin.Loaded = true;
  core.host.ActivePlugin.LPTAvail = c.lpt;
  core.host.ActivePlugin.COMAvail = c.com;
  core.host.ActivePlugin.JOYAvail = c.joy;
  SetLPTPort(core.settings, c.lptPort);
  SetCOMPort(core.settings, c.comPort);
  SetJOYPort(core.settings, c.joyPort);
  // The ports must be set before this call, since PortsToUse() is evaluated here.
  UpdateInterfacePanels(core.statusPanels, core.host.ActivePlugin, core.PortsToUse());
  EXPECT_EQ(core.statusPanels[2], c.expected);
  EXPECT_EQ(platform.statusPanels[2], c.expected);
}

// In the first row 888 gives LPT1 and 760 gives COM2, while 513 stays out because the joystick
// flag is false. Numbers without a name, such as 956, 1017 or 512, leave the panel empty even with
// their flag set.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortPanelTest,
    ::testing::Values(PortCase{true, true, false, 888, 760, 513, "LPT1,COM2"},
                      PortCase{true, false, false, 956, 1016, 513, ""},
                      PortCase{true, false, false, 632, 1016, 513, "LPT2"},
                      PortCase{false, true, false, 888, 744, 513, "COM4"},
                      PortCase{false, true, false, 888, 1000, 513, "COM3"},
                      PortCase{false, true, false, 888, 1016, 513, "COM1"},
                      PortCase{false, true, false, 888, 1017, 513, ""},
                      PortCase{false, false, true, 888, 1016, 513, "JOY1"},
                      PortCase{false, false, true, 888, 1016, 512, ""},
                      PortCase{true, true, true, 632, 1000, 513, "LPT2,COM3,JOY1"},
                      PortCase{false, false, false, 888, 1016, 513, ""}));

// A failed activation leaves the record's port flags behind: without a loaded plug-in the panel
// of the ports stays empty whatever they say.
TEST_F(PanelsTest, NoPortWithoutALoadedPlugin) {
  core.host.ActivePlugin.LPTAvail = core.host.ActivePlugin.COMAvail = core.host.ActivePlugin.JOYAvail = true;
  SetLPTPort(core.settings, 888);
  SetCOMPort(core.settings, 1016);
  UpdateInterfacePanels(core.statusPanels, core.host.ActivePlugin, core.PortsToUse());
  EXPECT_EQ(core.statusPanels[2], "");
  EXPECT_EQ(platform.statusPanels[2], "");
  // Only this flag changes between the two updates, so it alone makes the ports appear. JOY1 comes
  // from the joystick port the settings start with, as the test sets none.
  core.host.ActivePlugin.Loaded = true;
  UpdateInterfacePanels(core.statusPanels, core.host.ActivePlugin, core.PortsToUse());
  EXPECT_EQ(core.statusPanels[2], "LPT1,COM1,JOY1");
}

TEST_F(PanelsTest, NameOfTheLoadedPluginWithoutFolderAndExtension) {
  core.host.ActivePlugin.PluginFileName = "/opt/velnoris/ABC.HWL";
  UpdateInterfacePanels(core.statusPanels, core.host.ActivePlugin, core.PortsToUse());
  EXPECT_EQ(core.statusPanels[1], "");  // not loaded
  core.host.ActivePlugin.Loaded = true;
  UpdateInterfacePanels(core.statusPanels, core.host.ActivePlugin, core.PortsToUse());
  EXPECT_EQ(core.statusPanels[1], "ABC");
}

TEST_F(PanelsTest, EveryPortIsAvailable) {
  // Cleared first, so that a true entry can only come from the fill.
  core.host.PortsAvailable.fill(false);
  FillPortsAvailable(core.host);
  for (bool available : core.host.PortsAvailable) EXPECT_TRUE(available);
  EXPECT_TRUE(PortAvailable(0));
  EXPECT_TRUE(PortAvailable(0xFFFF));
}

TEST_F(PanelsTest, FindPluginEntryMatchesTheFirstRowBeginningWithTheName) {
  for (const char* name : {"_SIMULATION.HWL", "MIRAVEL.HWL", "PARLIN.HWL", "PARMUX.HWL"})
    core.host.PluginList.push_back(TPluginEntry{name, "", "", "0", "0", "-", "-"});
  EXPECT_EQ(FindPluginEntry(core.host, "_Simulation.hwl"), 0);
  EXPECT_EQ(FindPluginEntry(core.host, "parmux"), 3);
  // Both PARLIN (row 2) and PARMUX (row 3) begin with this; the lower index wins.
  EXPECT_EQ(FindPluginEntry(core.host, "PAR"), 2);
  EXPECT_EQ(FindPluginEntry(core.host, "Serlin.hwl"), -1);
  // The match goes one way: a row may be longer than the name sought, not shorter.
  EXPECT_EQ(FindPluginEntry(core.host, "MIRAVEL.HWL - description"), -1);
}

TEST(PluginFileNames, ListOrderPutsTheUnderscoreFirstAndIgnoresCase) {
  // In ASCII the underscore comes after the capitals, so comparing upper-case bytes alone would
  // put this name last.
  EXPECT_TRUE(PluginNameLess("_SIMULATION.HWL", "MIRAVEL.HWL"));
  EXPECT_TRUE(PluginNameLess("MIRAVEL.HWL", "PARLIN.HWL"));
  // False in both directions means the names are equivalent, which a sort's strict ordering
  // requires.
  EXPECT_FALSE(PluginNameLess("abc.hwl", "ABC.HWL"));
  EXPECT_FALSE(PluginNameLess("ABC.HWL", "abc.hwl"));
  EXPECT_EQ(AsciiUpper("_simul\xE9.hwl"), "_SIMUL\xE9.HWL");  // only ASCII letters change
}

}  // namespace
}  // namespace velnoris
