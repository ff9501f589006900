// Alarm detection: the condition of an input, the latch, the counters, gating (no record window
// opens without a change), and the reset command.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "series/chart_series.h"
#include "engine/alarm_detection.h"
#include "engine/auto_record.h"
#include "engine/capture_loop.h"
#include "tests/engine/support/engine_rig.h"
#include "engine/series_plotting.h"

namespace velnoris {
namespace {

using test_support::EngineRig;

// Readings, limits and flags are written straight into the core's inputs, and one call to
// EvaluateAlarms stands for the alarm step of a tick. The tests then read back the latch
// (InAlarm), the running AlarmTotal and AlarmChanges, which covers the latest evaluation alone.
// Latch and total carry over between evaluations, so a result depends on the calls before it. One
// test runs a real capture instead, with the scripted plug-in supplying the reading.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class Alarms : public ::testing::Test {
 protected:
  // Full capacities make every channel active: 0 to 63 are analog, digital ones start at 64.
  Alarms() : rig(64, 64) {}
  TInput& Input(int c) { return rig.core.channels.Inputs[static_cast<std::size_t>(c)]; }
  // Both flags are needed: with either at 0, EvaluateAlarms leaves the input out.
  void Enable(int c) {
    Input(c).InputEnabled = 1;
    Input(c).StartAlarmEnabled = 1;
  }
  CaptureState& Capture() { return rig.core.capture; }
  EngineRig rig;
};

struct AnalogCase {
  const char* name;
  double value, min, max;
  bool alarm;
};

TEST_F(Alarms, AnalogConditionFollowsTheLimits) {
  // Far above the spacing of doubles near 10 (about 2e-15), so 10.0 + step really differs from
  // 10.0.
  const double step = 1e-9;
  // An input is nominal only when min <= value and value <= max both hold. NaN fails every
  // comparison, so it alarms even between infinite limits. With min 10 and max 0 no value passes:
  // 10 meets the min but not the max.
  const std::vector<AnalogCase> cases = {
      {"inside", 5.0, 0.0, 10.0, false},
      {"equal to min", 0.0, 0.0, 10.0, false},
      {"equal to max", 10.0, 0.0, 10.0, false},
      {"just below min", -step, 0.0, 10.0, true},
      {"just above max", 10.0 + step, 0.0, 10.0, true},
      {"never configured, zero", 0.0, 0.0, 0.0, false},
      {"never configured, positive", 0.001, 0.0, 0.0, true},
      {"never configured, negative", -0.001, 0.0, 0.0, true},
      {"not a number", kNaN, -kInf, kInf, true},
      {"not a number, zero limits", kNaN, 0.0, 0.0, true},
      {"min above max, between", 5.0, 10.0, 0.0, true},
      {"min above max, at min", 10.0, 10.0, 0.0, true},
      {"min above max, at max", 0.0, 10.0, 0.0, true},
      {"infinity under infinite max", kInf, 0.0, kInf, false},
      {"minus infinity", -kInf, -1e300, 1e300, true},
  };
  Enable(0);
  for (const AnalogCase& c : cases) {
    // Without this, an alarm case following another ("just above max" after "just below min")
    // would find the latch set and count no change.
    Input(0).InAlarm = 0;
    Capture().AlarmTotal = 0;
    Input(0).ActualValue = c.value;
    Input(0).MinLimit = c.min;
    Input(0).MaxLimit = c.max;
    EvaluateAlarms(rig.core);
    EXPECT_EQ(Input(0).InAlarm, c.alarm ? 1 : 0) << c.name;
    EXPECT_EQ(Capture().AlarmTotal, c.alarm ? 1 : 0) << c.name;
    EXPECT_EQ(Capture().AlarmChanges, c.alarm ? 1 : 0) << c.name;
  }
}

TEST_F(Alarms, DigitalConditionComparesWithTheNominalState) {
  struct Case {
    uint8_t nominal, state;
    bool alarm;
  };
  Enable(70);
  for (const Case& c : {Case{1, 1, false}, Case{1, 0, true}, Case{0, 0, false}, Case{0, 1, true}}) {
    Input(70).InAlarm = 0;
    Input(70).NominalStateIsOn = c.nominal;
    Input(70).ActualState = c.state;
    EvaluateAlarms(rig.core);
    // The braces turn uint8_t into int, so a failure prints digits rather than control characters.
    EXPECT_EQ(Input(70).InAlarm, c.alarm ? 1 : 0) << int{c.nominal} << "/" << int{c.state};
  }
}

TEST_F(Alarms, NominalAlarmNominalAlarmAddsTwoStartsAndThreeChanges) {
  Enable(3);
  Input(3).MinLimit = 0.0;
  Input(3).MaxLimit = 1.0;
  // Limits are 0 to 1: the first reading is nominal, then the input enters, leaves and enters
  // again. Each crossing is a change, but only the two entries add to the total.
  const std::vector<double> readings = {0.5, 2.0, 0.5, 2.0};
  std::vector<int> changes;
  for (double v : readings) {
    Input(3).ActualValue = v;
    EvaluateAlarms(rig.core);
    changes.push_back(Capture().AlarmChanges);
  }
  EXPECT_EQ(changes, (std::vector<int>{0, 1, 1, 1}));
  EXPECT_EQ(Capture().AlarmTotal, 2);
  EXPECT_EQ(Input(3).InAlarm, 1);
}

TEST_F(Alarms, ThreeInputsInOneTickThenNoChange) {
  for (int c : {1, 2, 65}) Enable(c);
  Input(1).ActualValue = 5.0;  // limits 0/0
  Input(2).ActualValue = kNaN;
  Input(65).NominalStateIsOn = 1;  // reads off
  // A total that is not zero shows that starts are added to it: 4 + 3 = 7.
  Capture().AlarmTotal = 4;
  EvaluateAlarms(rig.core);
  EXPECT_EQ(Capture().AlarmTotal, 7);
  EXPECT_EQ(rig.core.statusPanels[3], "Alarmes : 7 (3)");
  // Same readings, latches now set: no crossing, so the changes fall to 0 while the total stays.
  EvaluateAlarms(rig.core);
  EXPECT_EQ(Capture().AlarmTotal, 7);
  EXPECT_EQ(rig.core.statusPanels[3], "Alarmes : 7 (0)");
  EXPECT_EQ(rig.platform.statusPanels[3], "Alarmes : 7 (0)");
}

TEST_F(Alarms, OnlyActiveEnabledAndStartEnabledInputsTakePart) {
  struct Case {
    const char* name;
    int channel;
    uint8_t enabled, startEnabled;
    uint8_t analogCapacity, digitalCapacity;
  };
  const std::vector<Case> cases = {
      {"disabled", 0, 0, 1, 64, 64},
      {"start alarm off", 0, 1, 0, 64, 64},
      {"outside the analog range", 11, 1, 1, 11, 64},
      {"outside the digital range", 69, 1, 1, 64, 5},
      {"no digital inputs", 64, 1, 1, 64, 0},
  };
  for (const Case& c : cases) {
    EngineRig r(c.analogCapacity, c.digitalCapacity);
    TInput& input = r.core.channels.Inputs[static_cast<std::size_t>(c.channel)];
    input.InputEnabled = c.enabled;
    input.StartAlarmEnabled = c.startEnabled;
    // Violates both the analog and the digital condition, so whichever kind the channel is, only
    // the gating can keep it out of alarm.
    input.ActualValue = 1e9;             // far outside 0/0
    input.NominalStateIsOn = 1;          // reads off
    input.InAlarm = 0;
    EvaluateAlarms(r.core);
    StepRecordWindow(r.core.statusPanels, r.core.capture);
    EXPECT_EQ(input.InAlarm, 0) << c.name;
    EXPECT_EQ(r.core.capture.AlarmTotal, 0) << c.name;
    EXPECT_EQ(r.core.capture.AlarmChanges, 0) << c.name;
    EXPECT_EQ(r.core.capture.AutoRecordToDisk.Active, 0) << c.name;
    // A latch set earlier stays set while the input is left out.
    input.InAlarm = 1;
    // Nominal readings again: an input taking part would drop its latch here and count one change.
    input.ActualValue = 0.0;
    input.NominalStateIsOn = 0;
    EvaluateAlarms(r.core);
    EXPECT_EQ(input.InAlarm, 1) << c.name;
    EXPECT_EQ(r.core.capture.AlarmChanges, 0) << c.name;
  }
}

TEST_F(Alarms, LatchedInputStillOutsideGivesNoNewStart) {
  Enable(0);
  Input(0).ActualValue = 3.0;
  Input(0).InAlarm = 1;  // latched by an earlier capture
  EvaluateAlarms(rig.core);
  StepRecordWindow(rig.core.statusPanels, rig.core.capture);
  EXPECT_EQ(Capture().AlarmTotal, 0);
  EXPECT_EQ(Capture().AlarmChanges, 0);
  EXPECT_EQ(Capture().AutoRecordToDisk.Active, 0);
}

TEST_F(Alarms, ClearingTheChartDuringACaptureCountsTheAlarmAgain) {
  rig.core.settings.ChartInsertMarkerOnStartCapture = false;
  rig.ShowChannels({0});
  rig.plugin->analog[0] = 5.0;  // outside 0/0 all along
  std::vector<int> totals;
  // Dispatch comes before the alarm step of its tick. Clearing at tick 3 drops the latch, so that
  // same tick counts a second start. The stop at tick 4 still lets the tick finish, which gives
  // the fourth entry.
  rig.atDispatch = [&](int tick) {
    if (tick == 3) ClearAllSeries(rig.core.series, rig.core.channels, rig.core.platform);
    if (tick == 4) ActCaptureStop(rig.core);
  };
  rig.atWait = [&](int) { totals.push_back(Capture().AlarmTotal); };
  ActCaptureStart(rig.core);
  EXPECT_EQ(totals, (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(Input(0).InAlarm, 1);
}

TEST_F(Alarms, ResetCommandLeavesTheChangesAndTheLatches) {
  Enable(0);
  Input(0).ActualValue = 3.0;
  EvaluateAlarms(rig.core);
  // Only the total is zeroed. As the latch stays set, an input still outside its limits is not
  // counted again.
  ActAlarmResetCount(rig.core);
  EXPECT_EQ(Capture().AlarmTotal, 0);
  EXPECT_EQ(Capture().AlarmChanges, 1);
  EXPECT_EQ(Input(0).InAlarm, 1);
  EXPECT_EQ(rig.core.statusPanels[3], "Alarmes : 0 (1)");
}

TEST_F(Alarms, PanelShowsTotalThenChanges) {
  Capture().AlarmTotal = 12;
  Capture().AlarmChanges = 3;
  UpdateAlarmPanel(rig.core.statusPanels, rig.core.capture);
  EXPECT_EQ(rig.core.statusPanels[3], "Alarmes : 12 (3)");
  EXPECT_EQ(rig.platform.statusPanels[3], "Alarmes : 12 (3)");
}

}  // namespace
}  // namespace velnoris
