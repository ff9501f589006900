// Parmux.hwl loaded through the host's library interface, against the emulated parallel port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "hardware_plugin_fixture.h"

namespace velnoris::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ParmuxTest : public HardwarePluginTest {
 protected:
  // The status key has to be in place before Load, which configures the emulator and opens the
  // library; the port is selected last because that call goes through the loaded library.
  void LoadWithStatus(const std::string& status, EmulatorKeys more = {}) {
    more.emplace_back("LptStatus", status);
    Load("Parmux.hwl", more);
    Lib().SetActivePortBaseAddr(kLpt1, kCom1, kJoy);
  }
};

TEST_F(ParmuxTest, AnswersItsFixedDescription) {
  LoadWithStatus("0x78");
  ExpectFixedAnswers({{1, 0, 0},
                      "64 Entr\xE9" "es Num. sur port LPT",
                      "Interface 64 entr\xE9" "es num\xE9riques bas\xE9"
                      "e sur des composants courants",
                      0.0, {0, 0, 64}});
}

TEST_F(ParmuxTest, NamesItsSixtyFourInputsAndNoAnalogOne) {
  LoadWithStatus("0x78");
  LabelTable labels;
  Lib().GetInputsLabel(labels.data(), 127);
  for (unsigned k = 0; k < 64; ++k) {
    char expected[32];
    // Label numbers start at 1 while k starts at 0: k = 36 is table entry 100 and reads #037.
    std::snprintf(expected, sizeof expected, "Entr\xE9" "e num. #%.3u", k + 1);
    EXPECT_EQ(labels.Text(64 + k), expected);
    EXPECT_TRUE(labels.Untouched(k)) << "analog entry " << k;
  }
  EXPECT_EQ(labels.Text(127), "Entr\xE9" "e num. #064");

  LabelTable cut;
  // Entry 100 is the last one allowed and is still written, so the untouched part starts at 101.
  Lib().GetInputsLabel(cut.data(), 100);
  EXPECT_EQ(cut.Text(100), "Entr\xE9" "e num. #037");
  for (unsigned i = 101; i < 128; ++i) EXPECT_TRUE(cut.Untouched(i)) << "entry " << i;
}

TEST_F(ParmuxTest, ScanFillsInputsOneToFiveAndLeavesTheOthersAsPassed) {
  LoadWithStatus("0x80");  // all five pins low
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scan.digital[i], 1) << "entry " << i;
  // The plug-in announces 64 digital inputs, yet a scan takes one status byte and sets entries 0
  // to 4; the host's values in the others survive.
  for (int i = 5; i < 64; ++i) EXPECT_EQ(scan.digital[i], kDigitalSentinel) << "entry " << i;
  for (int i = 0; i < 64; ++i) EXPECT_EQ(scan.analog[i], kAnalogSentinel) << "entry " << i;
  EXPECT_THAT(port_.Accesses(), ElementsAre(Read(0x379, 0x80)));
}

TEST_F(ParmuxTest, ScanUsesParlinsLineRules) {
  LoadWithStatus("0x38");  // Busy pin high (bit 7 clear), Ack pin low (bit 6 clear), others high
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 1);
  // Busy follows bit 7 directly and the other inputs are inverted, so the two clear bits give
  // opposite results: 0 for Busy, 1 for Ack.
  EXPECT_THAT((std::array<hwl_flag, 5>{scan.digital[0], scan.digital[1], scan.digital[2],
                                       scan.digital[3], scan.digital[4]}),
              ElementsAre(0, 1, 0, 0, 0));
}

TEST_F(ParmuxTest, ScanOnAFaultingPortGivesFlagZeroAndInputsZero) {
  // The scan's only read is access 1, so it faults at once. The five inputs are then written as 0
  // rather than left at the sentinel.
  LoadWithStatus("0x80", {{"FaultAfterAccesses", "1"}});
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scan.digital[i], 0) << "entry " << i;
  EXPECT_EQ(scan.digital[5], kDigitalSentinel);
}

// The test reads the status lines once and writes nothing.
TEST_F(ParmuxTest, TestReadsTheStatusRegisterOnce) {
  LoadWithStatus("0x80");
  ASSERT_EQ(Scan().ok, 1);
  // Drops the scan's own read of 0x379, which would otherwise look just like the one made by the
  // test entry.
  port_.Mark();
  EXPECT_EQ(Call(&PluginLibrary::RunTest), 1);
  EXPECT_THAT(port_.Accesses(), ElementsAre(Read(0x379, 0x80)));
}

TEST_F(ParmuxTest, TestSucceedsEvenWhenThePortCannotBeRead) {
  LoadWithStatus("0x80", {{"FaultAfterAccesses", "1"}});
  // The one read of the test entry faults here and the flag is still 1, so a 1 from RunTest does
  // not show that the port answered.
  EXPECT_EQ(Call(&PluginLibrary::RunTest), 1);
}

TEST_F(ParmuxTest, DetectInitAndResetSucceedWithoutPortAccess) {
  LoadWithStatus("0x80");
  EXPECT_EQ(Call(&PluginLibrary::InterfaceDetected), 1);
  EXPECT_EQ(Call(&PluginLibrary::InitHard), 1);
  EXPECT_EQ(Call(&PluginLibrary::ResetHard), 1);
  // Nothing was marked, so the empty log also covers loading and port selection.
  EXPECT_THAT(port_.Accesses(), IsEmpty());
}

}  // namespace
}  // namespace velnoris::test
