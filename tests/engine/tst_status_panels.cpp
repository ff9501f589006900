// The status panels' texts: the platform hears of a text only when it differs from the one
// shown, since the capture sets some panels to the same text on every tick.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/status_panels.h"
#include "tests/support/fake_platform.h"

namespace velnoris {
namespace {

TEST(StatusPanels, ThePlatformHearsOfChangesOnly) {
  test_support::FakePlatform platform;
  StatusPanels panels(platform);
  struct Step {
    StatusPanel panel;
    const char* text;
    bool told;
  };
  const Step steps[] = {
      {StatusPanel::Alarms, "", false},  // every panel starts empty
      {StatusPanel::Alarms, "Alarmes : 0 (0)", true},
      {StatusPanel::Alarms, "Alarmes : 0 (0)", false},
      {StatusPanel::Record, "Alarmes : 0 (0)", true},  // each panel compares with its own text
      {StatusPanel::Alarms, "Alarmes : 1 (1)", true},
      {StatusPanel::Alarms, "", true},
  };
  std::vector<std::pair<int, std::string>> expected;
  for (const Step& step : steps) {
    panels.Set(step.panel, step.text);
    if (step.told) expected.emplace_back(static_cast<int>(step.panel), step.text);
    EXPECT_EQ(platform.statusPanelLog, expected) << step.text;
    EXPECT_EQ(panels.Text(step.panel), step.text);
    EXPECT_EQ(panels[static_cast<std::size_t>(step.panel)], step.text);
  }
  EXPECT_EQ(panels.Text(StatusPanel::Record), "Alarmes : 0 (0)");
}

}  // namespace
}  // namespace velnoris
