// The Start and Stop commands and the capture loop: tick order, the stop test after the wait,
// read failures, the wait's timing rule, re-entrant starts and errors of later steps.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "series/chart_series.h"
#include "common/errors.h"
#include "engine/capture_loop.h"
#include "engine/capture_wait.h"
#include "host/plugin_messages.h"
#include "tests/engine/support/engine_rig.h"

namespace velnoris {
namespace {

using test_support::EngineRig;

const std::string kNoPlugin = "Aucun plugin n'est actuellement charg\xE9.";
const std::string kRunning = "Acquisition en cours (Stop = F10)...";
const std::string kIdle = "En attente (Start = F9)...";

class CaptureLoop : public ::testing::Test {
 protected:
  CaptureLoop() {
    rig.core.settings.ChartInsertMarkerOnStartCapture = false;
    rig.ShowChannels({0, 64});
    // Wide limits: nothing goes into alarm, so no record window opens unless a test wants one.
    rig.core.channels.Inputs[0].MinLimit = -1000.0;
    rig.core.channels.Inputs[0].MaxLimit = 1000.0;
  }
  // Presses Stop from the given place of tick n.
  void StopAtDispatch(int n) {
    rig.atDispatch = [this, n](int tick) {
      if (tick == n) ActCaptureStop(rig.core);
    };
  }
  void StopAtWait(int n) {
    rig.atWait = [this, n](int tick) {
      if (tick == n) ActCaptureStop(rig.core);
    };
  }
  EngineRig rig;
};

TEST_F(CaptureLoop, StartWithoutPluginShowsTheMessageAndDoesNotRun) {
  rig.core.host.ActivePlugin.Loaded = false;
  EXPECT_THROW(ActCaptureStart(rig.core), SilentAbort);
  EXPECT_EQ(rig.platform.messages, std::vector<std::string>{kNoPlugin});
  EXPECT_FALSE(rig.core.capture.CaptureRunning);
  EXPECT_TRUE(rig.platform.actionStates.empty());
  EXPECT_EQ(rig.plugin->reads, 0);
  EXPECT_FALSE(rig.core.documents.DataModified);
}

TEST_F(CaptureLoop, StopDuringTheWaitEndsTheLoopAfterThatWait) {
  StopAtWait(3);
  ActCaptureStart(rig.core);
  EXPECT_EQ(rig.plugin->reads, 3);
  EXPECT_EQ(rig.ticks, 3);
  EXPECT_EQ(rig.platform.waits.size(), 3u);
  EXPECT_FALSE(rig.core.capture.CaptureRunning);
  EXPECT_TRUE(rig.core.capture.CaptureStopRequested);
  EXPECT_EQ(rig.platform.actionStates, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.core.statusPanels[0], "");
  EXPECT_EQ(rig.core.statusPanels[5], kIdle);
  EXPECT_EQ(rig.core.series[0].Count(), 3u);
  EXPECT_TRUE(rig.platform.messages.empty());
}

TEST_F(CaptureLoop, StopDuringTheDispatchOfATickLetsTheRestOfThatTickRun) {
  // a = b = c = 0: every tick ends with a record file, so the record step is visible.
  rig.core.settings.ChartMaxPoints = 0;
  rig.core.settings.ChartMaxPointsBeforeFirstAlarm = 0;
  rig.core.settings.ChartMaxPointsAfterLastAlarm = 0;
  // Tick 2 reads a value outside the limits: its plot and alarm steps leave their own marks.
  rig.plugin->onRead = [this](int read) { rig.plugin->analog[0] = read == 2 ? 5000.0 : 0.5; };
  StopAtDispatch(2);
  ActCaptureStart(rig.core);
  EXPECT_EQ(rig.plugin->reads, 2);                // read of tick 2
  ASSERT_EQ(rig.core.series[0].Count(), 1u);      // a = 0 keeps the newest point only
  EXPECT_DOUBLE_EQ(rig.core.series[0].Point(0).y, 2.0 + 5000.0);  // plot of tick 2 (lane 2)
  EXPECT_EQ(rig.core.statusPanels[3], "Alarmes : 1 (1)");  // alarm step of tick 2
  EXPECT_EQ(rig.core.channels.Inputs[0].InAlarm, 1);
  EXPECT_EQ(rig.RecordFiles().size(), 2u);        // record step of ticks 1 and 2
  EXPECT_EQ(rig.platform.waits.size(), 2u);       // and its wait
}

TEST_F(CaptureLoop, StopDuringTheWaitStillWaitsTheWholeInterval) {
  rig.core.settings.CaptureInterval = 100;
  // Each wait lets 10 ms pass, as when events keep waking the loop up.
  int waitsOfTick2 = 0;
  rig.platform.onWait = [this, &waitsOfTick2](uint32_t) {
    rig.clock.AdvanceMs(10);
    if (rig.ticks == 2 && waitsOfTick2++ == 0) ActCaptureStop(rig.core);
  };
  const uint32_t start = rig.clock.PeekTickMs();
  ActCaptureStart(rig.core);
  EXPECT_EQ(rig.plugin->reads, 2);
  // Readings at 0, 10, ... 100 ms of each wait go on waiting; the one at 110 ends it.
  EXPECT_EQ(waitsOfTick2, 11);
  EXPECT_EQ(rig.platform.waits.size(), 22u);
  EXPECT_EQ(rig.clock.PeekTickMs() - start, 220u);
}

TEST_F(CaptureLoop, StartAndStopShowTheCaptureState) {
  rig.atDispatch = [this](int tick) {
    EXPECT_EQ(rig.core.statusPanels[5], kRunning);
    EXPECT_TRUE(rig.core.capture.CaptureRunning);
    if (tick == 1) ActCaptureStop(rig.core);
  };
  ActCaptureStart(rig.core);
  EXPECT_EQ(rig.core.statusPanels[5], kIdle);
  EXPECT_EQ(rig.core.statusPanels[0], "");
}

TEST_F(CaptureLoop, RunIndicatorCyclesOncePerTick) {
  std::vector<std::string> seen;
  rig.atDispatch = [&](int tick) {
    seen.push_back(rig.core.statusPanels[0]);
    if (tick == 6) ActCaptureStop(rig.core);
  };
  ActCaptureStart(rig.core);
  EXPECT_EQ(seen, (std::vector<std::string>{">", " >", "  >", "   >", ">", " >"}));
}

TEST(RunIndicator, AnyOtherTextRestartsTheCycle) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  Core core(platform, clock, '.');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ">"}, {">", " >"}, {" >", "  >"}, {"  >", "   >"}, {"   >", ">"}, {"x", ">"}, {"    >", ">"}};
  for (const auto& [before, after] : cases) {
    core.statusPanels.Set(StatusPanel::RunIndicator, before);
    UpdateRunIndicator(core.statusPanels);
    EXPECT_EQ(core.statusPanels[0], after) << "from \"" << before << "\"";
  }
}

// A failed read stops the capture; the tick still ends as ticks do, and once the capture has
// stopped the Start command raises why, so that an unattended capture never ends in silence.
TEST_F(CaptureLoop, ReadFailuresStopTheCaptureKeepThePreviousValuesAndSayWhy) {
  const std::string failed =
      "L'acquisition a \xE9t\xE9 arr\xEAt\xE9" "e : la lecture des entr\xE9" "es du plugin \"Scripted\" a \xE9" "chou\xE9" "e.\r";
  struct Case {
    const char* name;
    bool raise;
    std::string text;
  };
  for (const Case& failure : {Case{"flag 0", false, failed + "Le plugin a signal\xE9 l'\xE9" "chec de sa lecture."},
                              Case{"error raised", true, failed + "ReadValues : SIGSEGV"}}) {
    EngineRig r;
    r.core.settings.ChartInsertMarkerOnStartCapture = false;
    r.ShowChannels({0, 64});
    r.core.channels.Inputs[0].MinLimit = -1000.0;
    r.core.channels.Inputs[0].MaxLimit = 1000.0;
    r.plugin->onRead = [&](int read) {
      r.plugin->analog[0] = read * 1.5;
      r.plugin->digital[0] = static_cast<hwl_flag>(read % 2);
      if (read == 3) {
        r.plugin->okFlag = failure.raise ? 1 : 0;
        r.plugin->raiseError = failure.raise;
      }
    };
    std::string raised;
    try {
      ActCaptureStart(r.core);
    } catch (const Error& error) {
      raised = error.Text();
    }
    EXPECT_EQ(raised, failure.text) << failure.name;
    EXPECT_TRUE(r.core.capture.CaptureFailure.empty()) << failure.name;
    EXPECT_EQ(r.plugin->reads, 3) << failure.name;
    EXPECT_FALSE(r.core.capture.CaptureRunning) << failure.name;
    EXPECT_TRUE(r.platform.messages.empty()) << failure.name;
    EXPECT_TRUE(r.platform.errorBoxes.empty()) << failure.name;
    EXPECT_DOUBLE_EQ(r.core.channels.Inputs[0].ActualValue, 3.0) << failure.name;  // tick 2's
    EXPECT_EQ(r.core.channels.Inputs[64].ActualState, 0) << failure.name;
    // The failed tick still plotted (with tick 2's values) and waited.
    ASSERT_EQ(r.core.series[0].Count(), 3u) << failure.name;
    EXPECT_DOUBLE_EQ(r.core.series[0].Point(2).y, r.core.series[0].Point(1).y) << failure.name;
    EXPECT_EQ(r.platform.waits.size(), 3u) << failure.name;
    EXPECT_EQ(r.platform.actionStates, (std::vector<bool>{true, false})) << failure.name;
  }
}

TEST_F(CaptureLoop, ReadCopiesTheActiveInputsOnly) {
  EngineRig r(2, 0);
  for (int i = 0; i < 64; ++i) {
    r.plugin->analog[static_cast<std::size_t>(i)] = 10.0 + i;
    r.plugin->digital[static_cast<std::size_t>(i)] = 1;
  }
  r.core.channels.Inputs[2].ActualValue = -7.0;
  r.core.channels.Inputs[64].ActualState = 0;
  r.core.channels.Inputs[1].InputEnabled = 0;  // disabled inputs are read all the same
  r.core.capture.CaptureRunning = true;
  ReadInputs(r.core);
  EXPECT_DOUBLE_EQ(r.core.channels.Inputs[0].ActualValue, 10.0);
  EXPECT_DOUBLE_EQ(r.core.channels.Inputs[1].ActualValue, 11.0);
  EXPECT_DOUBLE_EQ(r.core.channels.Inputs[2].ActualValue, -7.0);
  for (int c = 64; c < 128; ++c) EXPECT_EQ(r.core.channels.Inputs[static_cast<std::size_t>(c)].ActualState, 0);
  EXPECT_TRUE(r.core.capture.CaptureRunning);
}

TEST_F(CaptureLoop, CapacityAbove64CopiesOnlyTheBuffers) {
  rig.core.host.ActivePlugin.AnalogCapacity = 200;
  rig.core.host.ActivePlugin.DigitalCapacity = 200;
  rig.plugin->analog[63] = 4.5;
  rig.plugin->digital[63] = 1;
  ReadInputs(rig.core);
  EXPECT_DOUBLE_EQ(rig.core.channels.Inputs[63].ActualValue, 4.5);
  EXPECT_EQ(rig.core.channels.Inputs[127].ActualState, 1);
}

TEST_F(CaptureLoop, StartResetsTheRecordStateAndMarksTheData) {
  auto& record = rig.core.capture.AutoRecordToDisk;
  record.Active = 1;
  record.Count = 55;
  record.SecondCount = 9;
  rig.core.documents.DataModified = false;
  rig.atDispatch = [&](int) {
    EXPECT_EQ(record.Active, 0);
    EXPECT_EQ(record.Count, 0);
    EXPECT_EQ(record.SecondCount, 0);
    EXPECT_TRUE(rig.core.documents.DataModified);
    ActCaptureStop(rig.core);
  };
  ActCaptureStart(rig.core);
  EXPECT_TRUE(rig.RecordFiles().empty());  // the old window was dropped, not written
}

TEST_F(CaptureLoop, IntervalIsReadOnceAtTheStart) {
  rig.core.settings.CaptureInterval = 40;
  rig.atDispatch = [&](int tick) {
    rig.core.settings.CaptureInterval = 5;
    if (tick == 3) ActCaptureStop(rig.core);
  };
  ActCaptureStart(rig.core);
  EXPECT_EQ(rig.platform.waits, (std::vector<uint32_t>{41, 41, 41}));
}

TEST_F(CaptureLoop, ClearAtStartEmptiesTheSeriesAndTheLatches) {
  rig.core.settings.ChartClearAtStartOfCapture = true;
  rig.core.series[0].Add(1.0, 1.0, 0);
  rig.core.series[0].Add(2.0, 1.0, 0);
  rig.core.channels.Inputs[5].InAlarm = 1;
  StopAtDispatch(1);
  ActCaptureStart(rig.core);
  EXPECT_EQ(rig.core.series[0].Count(), 1u);
  EXPECT_EQ(rig.core.channels.Inputs[5].InAlarm, 0);
}

TEST_F(CaptureLoop, SecondCaptureAppendsAfterAThreePointMarker) {
  rig.core.settings.ChartInsertMarkerOnStartCapture = true;
  rig.core.settings.ChartClearAtStartOfCapture = false;
  rig.plugin->analog[0] = 0.25;
  StopAtDispatch(2);
  ActCaptureStart(rig.core);
  ASSERT_EQ(rig.core.series[0].Count(), 3u + 2u);
  rig.ticks = 0;
  ActCaptureStart(rig.core);
  const series::Series& s = rig.core.series[0];
  ASSERT_EQ(s.Count(), 2u * (3u + 2u));
  // Channel 0 is drawn in lane 2 (channel 64 has lane 1): marker 0, 1, 0, then the readings.
  const std::vector<double> expected = {2.0, 3.0, 2.0, 2.25, 2.25, 2.0, 3.0, 2.0, 2.25, 2.25};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(s.Point(i).y, expected[i]) << i;
  for (std::size_t i = 1; i < s.Count(); ++i) EXPECT_GE(s.Point(i).x, s.Point(i - 1).x) << i;
}

TEST_F(CaptureLoop, StartDuringAStoppingTickRunsANewLoopInsideTheOldOne) {
  std::vector<std::string> log;
  rig.plugin->onRead = [&](int read) { log.push_back("read " + std::to_string(read)); };
  bool restarted = false;
  rig.atDispatch = [&](int tick) {
    log.push_back("dispatch " + std::to_string(tick));
    if (tick == 2 && !restarted) {
      restarted = true;
      ActCaptureStop(rig.core);
      rig.core.capture.AutoRecordToDisk.Count = 77;
      ActCaptureStart(rig.core);  // the inner loop: ticks 3 and 4
      log.push_back("inner ended");
      EXPECT_FALSE(rig.core.capture.CaptureRunning);
    }
    if (tick == 4) ActCaptureStop(rig.core);
  };
  ActCaptureStart(rig.core);
  const std::vector<std::string> expected = {"dispatch 1", "read 1", "dispatch 2", "dispatch 3",
                                             "read 2",     "dispatch 4", "read 3", "inner ended",
                                             "read 4"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(rig.core.capture.AutoRecordToDisk.Count, 0);  // the inner start reset the record
  EXPECT_EQ(rig.platform.actionStates, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(rig.core.capture.CaptureRunning);
  EXPECT_EQ(rig.platform.waits.size(), 4u);  // both loops waited after each of their ticks
}

// A record that cannot be written ends the loop; the window then shows the stopped state at
// once (Start enabled, Stop disabled, "En attente"), not a capture that no longer runs.
TEST_F(CaptureLoop, ErrorFromTheRecordStepEndsTheLoopAndShowsTheStoppedState) {
  rig.core.settings.ChartMaxPoints = 0;  // the record step writes at the first tick
  rig.core.settings.ChartMaxPointsBeforeFirstAlarm = 0;
  rig.core.settings.ChartMaxPointsAfterLastAlarm = 0;
  rig.core.paths.RecordsDir = rig.folder.Path() + "missing/";
  EXPECT_THROW(ActCaptureStart(rig.core), Error);
  EXPECT_FALSE(rig.core.capture.CaptureRunning);
  EXPECT_TRUE(rig.core.capture.CaptureStopRequested);
  EXPECT_EQ(rig.plugin->reads, 1);
  EXPECT_TRUE(rig.platform.waits.empty());
  EXPECT_EQ(rig.platform.actionStates, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.core.statusPanels[5], kIdle);
  EXPECT_EQ(rig.core.statusPanels[0], "");
  // A new capture can start at once.
  rig.core.paths.RecordsDir = rig.folder.Path();
  rig.core.settings.ChartMaxPoints = 1000;
  rig.core.settings.ChartMaxPointsBeforeFirstAlarm = 100;
  rig.core.settings.ChartMaxPointsAfterLastAlarm = 100;
  StopAtWait(2);
  ActCaptureStart(rig.core);
  EXPECT_FALSE(rig.core.capture.CaptureRunning);
}

TEST_F(CaptureLoop, StopWhoseRecordWriteFailsStillShowsTheIdleState) {
  rig.core.capture.CaptureRunning = true;
  rig.core.capture.AutoRecordToDisk.Active = 1;
  rig.core.paths.RecordsDir = rig.folder.Path() + "missing/";
  EXPECT_THROW(ActCaptureStop(rig.core), Error);
  EXPECT_FALSE(rig.core.capture.CaptureRunning);
  EXPECT_TRUE(rig.core.capture.CaptureStopRequested);
  EXPECT_EQ(rig.core.capture.AutoRecordToDisk.Active, 1);
  EXPECT_EQ(rig.platform.actionStates, std::vector<bool>{false});
  EXPECT_EQ(rig.core.statusPanels[5], kIdle);
}

// A plug-in that reports at every read does not hold the capture: no box during the capture
// (each one would hold a tick until clicked), the message goes to the status and the log, and
// boxes are back once the capture has ended.
TEST_F(CaptureLoop, PluginMessagesDuringACaptureGoToTheStatusNotToBoxes) {
  RegisterPluginMessageTarget(&rig.platform);
  rig.plugin->onRead = [](int) { velnoris_plugin_message("Conversion hors d\xE9lai"); };
  StopAtWait(5);
  testing::internal::CaptureStderr();
  ActCaptureStart(rig.core);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rig.plugin->reads, 5);
  EXPECT_TRUE(rig.platform.messages.empty());
  ASSERT_EQ(rig.platform.pluginMessagesNoted.size(), 5u);
  EXPECT_EQ(rig.platform.pluginMessagesNoted.front(), "Conversion hors d\xE9lai");
  EXPECT_EQ(rig.platform.pluginMessagesNoted.back(), "Conversion hors d\xE9lai\r(r\xE9p\xE9t\xE9 4 fois)");
  // The log: the text once, then its repeats when the capture ends.
  EXPECT_EQ(log, "velnoris : message du plugin : Conversion hors d\xC3\xA9lai\n"
                 "velnoris : message du plugin : (r\xC3\xA9p\xC3\xA9t\xC3\xA9 4 fois)\n");
  velnoris_plugin_message("Apr\xE8s");
  EXPECT_EQ(rig.platform.messages, std::vector<std::string>{"Apr\xE8s"});
  UnregisterPluginMessageTarget(&rig.platform);
}

// The wait ends at the first tick-count reading more than `interval` ms after t0.
struct WaitCase {
  const char* name;
  int32_t interval;
  uint32_t t0;
  uint32_t advancePerWait;  // what the platform lets pass per WaitForEvents; 0: what was asked
  std::vector<uint32_t> waits;
  uint32_t elapsedAtEnd;
};

class CaptureWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(CaptureWait, EndsAtTheFirstReadingPastTheInterval) {
  const WaitCase& c = GetParam();
  test_support::FakePlatform platform;
  test_support::FakeClock clock(45000.0, c.t0);
  Core core(platform, clock, '.');
  platform.onWait = [&](uint32_t ms) { clock.AdvanceMs(c.advancePerWait != 0 ? c.advancePerWait : ms); };
  WaitCaptureInterval(core.clock, core.platform, core.capture, c.interval);
  EXPECT_EQ(platform.waits, c.waits);
  EXPECT_EQ(clock.PeekTickMs() - c.t0, c.elapsedAtEnd);
  EXPECT_EQ(platform.processEventsCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Timing, CaptureWait,
    ::testing::Values(WaitCase{"interval1_1ms_steps", 1, 1000, 1, {2, 1}, 2},
                      WaitCase{"interval1_asked", 1, 1000, 0, {2}, 2},
                      WaitCase{"interval0", 0, 1000, 0, {1}, 1},
                      WaitCase{"negative", -5, 1000, 0, {}, 0},
                      WaitCase{"interval100", 100, 1000, 0, {101}, 101},
                      WaitCase{"early_returns", 10, 1000, 4, {11, 7, 3}, 12},
                      WaitCase{"counter_wraps", 5, 0xFFFFFFFDu, 2, {6, 4, 2}, 6}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace velnoris
