// The channel table: active ranges, defaults at start-up and after a plug-in's activation,
// default colours, backup and restore.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/channel_model.h"
#include "engine/core.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "engine/series_plotting.h"

namespace velnoris {
namespace {

using test_support::FakeClock;
using test_support::FakePlatform;

// Colours hold red in the low byte and blue in the high one, so kRed is 0x0000FF, the plain 255
// that the start-up checks compare LineColor with.
constexpr uint32_t kLime = 0x00FF00, kRed = 0x0000FF, kYellow = 0x00FFFF, kFuchsia = 0xFF00FF,
                   kBlue = 0xFF0000, kGreen = 0x008000;

struct RangeCase {
  uint8_t analog, digital;
  ActiveRanges expected;
  // States the active channels independently of the expected bounds, so IsInputActive is checked
  // against a rule written apart from the ranges it reads.
  std::function<bool(int)> active;
};

class ActiveRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ActiveRangeTest, RangesAndActiveChannels) {
  const RangeCase& tc = GetParam();
  const ActiveRanges r = GetActiveRanges(tc.analog, tc.digital);
  EXPECT_EQ(r.analogFirst, tc.expected.analogFirst);
  EXPECT_EQ(r.analogLast, tc.expected.analogLast);
  EXPECT_EQ(r.digitalFirst, tc.expected.digitalFirst);
  EXPECT_EQ(r.digitalLast, tc.expected.digitalLast);
  for (int c = 0; c < kChannelCount; ++c) EXPECT_EQ(IsInputActive(c, r), tc.active(c)) << "channel " << c;
  // One below and one above the table: channels run from 0 to 127, and a number outside must be
  // answered with false even when all 128 are active.
  EXPECT_FALSE(IsInputActive(-1, r));
  EXPECT_FALSE(IsInputActive(128, r));
}

// A kind with no inputs has first -1 and last 0. A plain first <= c <= last test would then let
// channel 0 through, which the 0, 0 case and the digital-only cases catch. Otherwise last is first
// + capacity - 1: 11 analog inputs give 0 to 10, 5 digital ones give 64 to 68.
INSTANTIATE_TEST_SUITE_P(
    Capacities, ActiveRangeTest,
    ::testing::Values(
        RangeCase{0, 0, {-1, 0, -1, 0}, [](int) { return false; }},  // channel 0 included
        RangeCase{11, 0, {0, 10, -1, 0}, [](int c) { return c <= 10; }},
        RangeCase{0, 5, {-1, 0, 64, 68}, [](int c) { return c >= 64 && c <= 68; }},
        RangeCase{0, 64, {-1, 0, 64, 127}, [](int c) { return c >= 64; }},
        RangeCase{1, 1, {0, 0, 64, 64}, [](int c) { return c == 0 || c == 64; }},
        RangeCase{64, 64, {0, 63, 64, 127}, [](int) { return true; }},
        // More than a plug-in may report: counted as 64, never reaching the other kind.
        RangeCase{200, 255, {0, 63, 64, 127}, [](int) { return true; }}));

class ChannelModelTest : public ::testing::Test {
 protected:
  FakePlatform platform;
  FakeClock clock;
  // Built from platform and clock, so it must stay declared after them: members are constructed in
  // declaration order and destroyed in reverse.
  Core core{platform, clock, '.'};

  // The index is not checked here; c must lie between 0 and kChannelCount - 1.
  TInput& In(int c) { return core.channels.Inputs[static_cast<std::size_t>(c)]; }
  // What activation does to the channel table once the plug-in is bound.
  void Activate(uint8_t analog, uint8_t digital) {
    // Only the capacities are set. Start-up defaults are not applied here, so a test that expects
    // them calls ApplyChannelDefaults first.
    core.host.ActivePlugin.AnalogCapacity = analog;
    core.host.ActivePlugin.DigitalCapacity = digital;
    ApplyPluginChannelDefaults(core.channels, core.series, core.host.ActivePlugin, core.platform);
  }
};

TEST_F(ChannelModelTest, RangesOfTheCoreFollowTheActivePlugin) {
  core.host.ActivePlugin.AnalogCapacity = 3;
  core.host.ActivePlugin.DigitalCapacity = 2;
  const ActiveRanges r = GetActiveRanges(core.host.ActivePlugin);
  EXPECT_EQ(r.analogLast, 2);
  // Digital channels start at 64, so two of them end at 64 + 2 - 1 = 65.
  EXPECT_EQ(r.digitalLast, 65);
}

TEST(DefaultLineColor, FirstFiveOfEachKindThenGreen) {
  const uint32_t firstFive[5] = {kLime, kRed, kYellow, kFuchsia, kBlue};
  for (int c = 0; c < kChannelCount; ++c) {
    // Position within the kind: channels 2 and 66 both give 2 and so expect yellow, while 5 and 69
    // are the first green ones.
    const int position = c % 64;
    EXPECT_EQ(DefaultLineColor(c), position < 5 ? firstFive[position] : kGreen) << "channel " << c;
  }
}

TEST_F(ChannelModelTest, ChannelDefaultsAtStartUp) {
  // Values planted before the defaults are applied, so that the checks at the end can tell a field
  // left alone from one that was reset.
  In(3).ActualValue = 7.5;
  In(3).MinLimit = -2.0;
  In(70).CountBeforeAlarm = 9;
  ApplyChannelDefaults(core.channels, core.series, core.host.ActivePlugin, core.platform);
  EXPECT_EQ(core.channels.Groups[0].Caption, "Groupe_A1");
  EXPECT_EQ(core.channels.Groups[3].Caption, "Groupe_A4");
  EXPECT_EQ(core.channels.Groups[4].Caption, "Groupe_D1");
  EXPECT_EQ(core.channels.Groups[7].Caption, "Groupe_D4");
  // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
  // and the next letter, e, is one.
  EXPECT_EQ(In(0).Caption, "Entr\xE9" "e_A1");
  EXPECT_EQ(In(63).Caption, "Entr\xE9" "e_A64");
  EXPECT_EQ(In(64).Caption, "Entr\xE9" "e_D1");
  EXPECT_EQ(In(127).Caption, "Entr\xE9" "e_D64");
  for (int c = 0; c < kChannelCount; ++c) {
    // Of all the inputs, the first four digital ones alone start enabled.
    EXPECT_EQ(In(c).InputEnabled, (c >= 64 && c <= 67) ? 1 : 0) << "channel " << c;
    EXPECT_EQ(In(c).StartAlarmEnabled, 1);
    EXPECT_EQ(In(c).EndAlarmEnabled, 1);
    EXPECT_EQ(In(c).LineColor, 255u);
  }
  EXPECT_EQ(In(3).ActualValue, 7.5);  // other fields keep their values
  EXPECT_EQ(In(3).MinLimit, -2.0);
  EXPECT_EQ(In(70).CountBeforeAlarm, 9);
  // The series were re-initialised: nothing is active yet, so all are hidden and titled.
  EXPECT_FALSE(core.series[64].Visible);
  EXPECT_EQ(core.series[64].Title, "DIn_000");
}

TEST_F(ChannelModelTest, AfterActivatingAnElevenInputAnalogPlugin) {
  ApplyChannelDefaults(core.channels, core.series, core.host.ActivePlugin, core.platform);
  // A colour no default uses, on a channel beyond the eleven inputs; it shows below whether
  // activation writes outside the active range.
  In(20).LineColor = 0x111111;
  Activate(11, 0);
  const uint32_t firstFive[5] = {kLime, kRed, kYellow, kFuchsia, kBlue};
  for (int c = 0; c <= 4; ++c) {
    EXPECT_EQ(In(c).InputEnabled, 1) << "channel " << c;
    EXPECT_EQ(In(c).LineColor, firstFive[c]);
    EXPECT_TRUE(core.series[c].Visible);
    EXPECT_EQ(core.series[c].Color, firstFive[c]);
  }
  // Active but past the first five of their kind: activation switches them off and gives them
  // green.
  for (int c = 5; c <= 10; ++c) {
    EXPECT_EQ(In(c).InputEnabled, 0) << "channel " << c;
    EXPECT_EQ(In(c).LineColor, kGreen);
    EXPECT_FALSE(core.series[c].Visible);
  }
  for (int c = 64; c <= 67; ++c) {  // still enabled and red, but inactive
    EXPECT_EQ(In(c).InputEnabled, 1) << "channel " << c;
    EXPECT_EQ(In(c).LineColor, kRed);
  }
  EXPECT_EQ(In(20).LineColor, 0x111111u);  // inactive channels keep their fields
  EXPECT_GE(platform.repaintCount, 1);
  // Being inactive, 64-67 are not drawn.
  ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  // Channel 64 is still enabled here, so its missing point comes from its being inactive; channel
  // 0, both enabled and active, gets one.
  PlotInputs(core);
  EXPECT_EQ(core.series[64].Count(), 0u);
  EXPECT_EQ(core.series[0].Count(), 1u);
  EXPECT_FALSE(core.series[64].Visible);
}

TEST_F(ChannelModelTest, AfterActivatingASixtyFourInputDigitalPlugin) {
  ApplyChannelDefaults(core.channels, core.series, core.host.ActivePlugin, core.platform);
  Activate(0, 64);
  const uint32_t firstFive[5] = {kLime, kRed, kYellow, kFuchsia, kBlue};
  for (int c = 64; c <= 68; ++c) {
    EXPECT_EQ(In(c).InputEnabled, 1) << "channel " << c;
    EXPECT_EQ(In(c).LineColor, firstFive[c - 64]);
    EXPECT_TRUE(core.series[c].Visible);
  }
  for (int c = 69; c < kChannelCount; ++c) {
    EXPECT_EQ(In(c).InputEnabled, 0) << "channel " << c;
    EXPECT_EQ(In(c).LineColor, kGreen);
  }
  // The analog range is empty, so these keep the start-up state: disabled, with the red line
  // colour 255.
  for (int c = 0; c < 64; ++c) {  // analog channels untouched
    EXPECT_EQ(In(c).InputEnabled, 0);
    EXPECT_EQ(In(c).LineColor, 255u);
  }
}

TEST_F(ChannelModelTest, PluginDefaultsInResetStateChangeNothing) {
  ApplyChannelDefaults(core.channels, core.series, core.host.ActivePlugin, core.platform);
  // auto makes a copy, not a reference, so it must be taken before Activate for the comparison to
  // mean anything.
  const auto before = core.channels.Inputs;
  // Compared as a difference, since the start-up defaults may already have asked for repaints.
  const int repaints = platform.repaintCount;
  Activate(0, 0);
  EXPECT_EQ(core.channels.Inputs, before);
  EXPECT_EQ(platform.repaintCount, repaints);
}

TEST_F(ChannelModelTest, RestoreBringsBackEveryFieldAsItWasAtBackup) {
  // Values that vary with the channel make a restore into the wrong slot show up, not just a
  // skipped field.
  for (int c = 0; c < kChannelCount; ++c) {
    TInput& in = In(c);
    in.Caption = "In" + std::to_string(c);
    in.InputEnabled = 1;
    in.DelayBeforeAlarm = -c;
    in.CountBeforeAlarm = static_cast<uint8_t>(c);
    in.StartAlarmEnabled = 1;
    in.EndAlarmEnabled = 1;
    in.InAlarm = 1;
    in.LineColor = 0x800000u + static_cast<uint32_t>(c);
    in.ReservedFlag = 1;
    in.CANFullScale = 5.0;
    // Multiples of 0.25 are exact in binary, so comparing for equality is sound; channel 5 holds
    // 1.25.
    in.ActualValue = c * 0.25;
    in.MinLimit = -1.0;
    in.MaxLimit = 9.0;
    in.NominalStateIsOn = 1;
    in.ActualState = 1;
  }
  // A separate copy that neither BackupInputs nor RestoreInputs touches, used as the reference for
  // both.
  const auto atBackup = core.channels.Inputs;
  BackupInputs(core.channels);
  EXPECT_EQ(core.channels.InputsBackup, atBackup);
  // The dialog edits and the capture keeps overwriting the live fields meanwhile.
  for (int c = 0; c < kChannelCount; ++c) {
    TInput& in = In(c);
    in = TInput{};
    in.Caption = "changed";
    in.ActualValue = 99.0;
    in.ActualState = 0;
    in.InAlarm = 0;
  }
  RestoreInputs(core.channels);
  EXPECT_EQ(core.channels.Inputs, atBackup);
  // The copy is a value: changing the table later leaves the backup as it was.
  In(5).Caption[0] = 'X';
  // Had the caption's text been shared with the live table, the write above would have turned this
  // into "Xn5".
  EXPECT_EQ(core.channels.InputsBackup[5].Caption, "In5");
}

}  // namespace
}  // namespace velnoris
