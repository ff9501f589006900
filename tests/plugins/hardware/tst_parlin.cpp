// Parlin.hwl loaded through the host's library interface, against the emulated parallel port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "hardware_plugin_fixture.h"

namespace velnoris::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class ParlinTest : public HardwarePluginTest {
 protected:
  // Sets what the status register reads before the library loads, then selects LPT1: data at
  // 0x378, status at 0x379, control at 0x37A. `more` is taken by value so that the status can be
  // added to the caller's extra keys.
  void LoadWithStatus(const std::string& status, EmulatorKeys more = {}) {
    more.emplace_back("LptStatus", status);
    Load("Parlin.hwl", more);
    Lib().SetActivePortBaseAddr(kLpt1, kCom1, kJoy);
  }
};

TEST_F(ParlinTest, AnswersItsFixedDescription) {
  LoadWithStatus("0x78");
  // The literals are split after \xE9 because a hex escape takes in every hex digit that follows,
  // and "e" is one.
  ExpectFixedAnswers({{1, 0, 0},
                      "5 Entr\xE9" "es Num. sur port LPT",
                      "5 entr\xE9" "es num\xE9riques directes sur port imprimante",
                      0.0, {0, 0, 5}});
  // The limit counts characters: 5 keeps "5 Ent", and 0 leaves only a zero length byte.
  EXPECT_EQ(ShortDesc(5), "5 Ent");
  EXPECT_EQ(ShortDesc(0), "");
  // The log runs from Configure, so this covers loading and port selection as well as the
  // descriptions.
  EXPECT_THAT(port_.Accesses(), IsEmpty());
}

TEST_F(ParlinTest, LabelsOnlyItsFiveInputsUpToTheLastIndex) {
  LoadWithStatus("0x78");
  LabelTable full;
  Lib().GetInputsLabel(full.data(), 127);
  // Digital labels follow the 64 analog ones in the table, so digital input 0 is entry 64 and
  // input 4 is entry 68.
  EXPECT_EQ(full.Text(64), "Busy");
  EXPECT_EQ(full.Text(65), "Ack");
  EXPECT_EQ(full.Text(66), "PaperEnd");
  EXPECT_EQ(full.Text(67), "Select");
  EXPECT_EQ(full.Text(68), "Error");
  for (unsigned i = 0; i < 128; ++i) {
    if (i < 64 || i > 68) {
      EXPECT_TRUE(full.Untouched(i)) << "entry " << i;
    }
  }
  LabelTable cut;
  // The last index is inclusive: entry 65 is still written and 66 is the first one left alone.
  Lib().GetInputsLabel(cut.data(), 65);
  EXPECT_EQ(cut.Text(65), "Ack");
  for (unsigned i = 66; i < 128; ++i) EXPECT_TRUE(cut.Untouched(i)) << "entry " << i;
}

struct StatusCase {
  const char* name;
  const char* status;
  // Busy is bit 7 as read; the other four are bits 6 to 3 inverted, so a low pin gives 1. With
  // 0x38 (0011 1000), bit 7 clear gives Busy 0, bit 6 clear gives Ack 1, and bits 5 to 3 set give
  // 0 for the rest.
  std::array<hwl_flag, 5> inputs;  // Busy, Ack, PaperEnd, Select, Error
};

class ParlinStatusTest : public ParlinTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ParlinStatusTest, ReadsTheFiveInputsFromTheStatusRegister) {
  LoadWithStatus(GetParam().status);
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 1);
  EXPECT_THAT((std::array<hwl_flag, 5>{scan.digital[0], scan.digital[1], scan.digital[2],
                                       scan.digital[3], scan.digital[4]}),
              ElementsAreArray(GetParam().inputs));
  unsigned status = 0;
  // The emulator key needs the status as text; %x accepts the 0x prefix, so the same string also
  // yields the byte expected in the log.
  std::sscanf(GetParam().status, "%x", &status);
  // A single read per scan means that all five inputs come from the same sample of the port.
  EXPECT_THAT(port_.Accesses(), ElementsAre(Read(0x379, static_cast<uint8_t>(status))));
}

INSTANTIATE_TEST_SUITE_P(
    Pins, ParlinStatusTest,
    ::testing::Values(StatusCase{"AllPinsHigh", "0x78", {0, 0, 0, 0, 0}},
                      StatusCase{"AllPinsLow", "0x80", {1, 1, 1, 1, 1}},
                      StatusCase{"AllBitsSet", "0xFF", {1, 0, 0, 0, 0}},
                      StatusCase{"AllBitsClear", "0x00", {0, 1, 1, 1, 1}},
                      StatusCase{"UnusedLowBitsIgnored", "0x7F", {0, 0, 0, 0, 0}},
                      StatusCase{"OnlyAckPinLow", "0x38", {0, 1, 0, 0, 0}},
                      StatusCase{"OnlyErrorPinLow", "0x70", {0, 0, 0, 0, 1}}),
    CaseNameField{});

TEST_F(ParlinTest, ScanWritesOnlyDigitalEntriesZeroToFour) {
  LoadWithStatus("0x80");
  const ScanResult scan = Scan();
  ASSERT_EQ(scan.ok, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scan.digital[i], 1) << "entry " << i;
  for (int i = 5; i < 64; ++i) EXPECT_EQ(scan.digital[i], kDigitalSentinel) << "entry " << i;
  for (int i = 0; i < 64; ++i) EXPECT_EQ(scan.analog[i], kAnalogSentinel) << "entry " << i;

  // With 2 as the last digital index the scan still succeeds, but input 3 keeps its sentinel.
  const ScanResult cut = Scan(63, 2);
  EXPECT_THAT((std::array<hwl_flag, 4>{cut.digital[0], cut.digital[1], cut.digital[2],
                                       cut.digital[3]}),
              ElementsAre(1, 1, 1, kDigitalSentinel));
}

TEST_F(ParlinTest, ScanOnAFaultingPortGivesFlagZeroAndInputsZero) {
  // A scan makes one access, so the first scan is access 1 and the second one meets the fault.
  LoadWithStatus("0x80", {{"FaultAfterAccesses", "2"}});
  ASSERT_EQ(Scan().ok, 1);  // access 1 still works
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 0);
  // A failed scan still writes its five inputs, as 0, although these pins would read 1; entry 5
  // stays out of reach.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scan.digital[i], 0) << "entry " << i;
  EXPECT_EQ(scan.digital[5], kDigitalSentinel);
}

TEST_F(ParlinTest, UsesTheLowSixteenBitsOfThePortAddress) {
  LoadWithStatus("0x80");
  // 0xABCD0278 cut to sixteen bits is 0x0278, so the status register, one above the base, is read
  // at 0x279.
  SetPortsRaw(0xABCD0000u | kLpt2, 0x12340000u | kCom1, kJoy);
  port_.Mark();
  EXPECT_EQ(Scan().ok, 1);
  EXPECT_THAT(port_.Accesses(), ElementsAre(Read(0x279, 0x80)));
}

TEST_F(ParlinTest, InitAndResetBringAllOutputLinesLow) {
  LoadWithStatus("0x78");
  EXPECT_EQ(Call(&PluginLibrary::InitHard), 1);
  // 0x0B sets bits 0, 1 and 3, which are inverted on their pins, and clears bit 2, which is not,
  // so all four control lines go low.
  EXPECT_THAT(port_.Accesses(), ElementsAre(Write(0x378, 0x00), Write(0x37A, 0x0B)));
  port_.Mark();
  EXPECT_EQ(Call(&PluginLibrary::ResetHard), 1);
  EXPECT_THAT(port_.Accesses(), ElementsAre(Write(0x378, 0x00), Write(0x37A, 0x0B)));
}

TEST_F(ParlinTest, InitOnAFaultingPortReportsZero) {
  // The data write is access 1 and goes through; the control write is access 2 and faults, which
  // is enough to turn the flag to 0.
  LoadWithStatus("0x78", {{"FaultAfterAccesses", "2"}});
  EXPECT_EQ(Call(&PluginLibrary::InitHard), 0);
}

// Each line raised alone (D0-D7, Strobe, AutoFeed, Init, SelectIn) between two all-low steps,
// then the lines as they were: control bits 0, 1 and 3 are inverted on their pins.
TEST_F(ParlinTest, LineTestRaisesEachOutputAloneAndRestoresTheRegisters) {
  LoadWithStatus("0x78");
  // Init puts known values in both registers, 0x00 and 0x0B, which are the ones the line test has
  // to restore.
  ASSERT_EQ(Call(&PluginLibrary::InitHard), 1);
  port_.Mark();
  EXPECT_EQ(Call(&PluginLibrary::RunTest), 1);
  std::vector<PortAccess> expected;
  const auto step = [&expected](uint8_t data, uint8_t control) {
    expected.push_back(Write(0x378, data));
    expected.push_back(Write(0x37A, control));
  };
  step(0x00, 0x0B);
  // Data bits are not inverted: n = 3 writes 0x08 and raises D3 alone, while 0x0B holds the
  // control lines low.
  for (int n = 0; n < 8; ++n) step(static_cast<uint8_t>(1u << n), 0x0B);
  // Each control step flips one bit of 0x0B: clearing bit 0 gives 0x0A, clearing bit 1 gives 0x09,
  // setting bit 2 gives 0x0F and clearing bit 3 gives 0x03.
  step(0x00, 0x0A);  // Strobe
  step(0x00, 0x09);  // AutoFeed
  step(0x00, 0x0F);  // Init
  step(0x00, 0x03);  // SelectIn
  // The closing all-low step and the restore write the same values here, because Init had left the
  // lines low, so the pair appears twice.
  step(0x00, 0x0B);
  step(0x00, 0x0B);  // restored
  EXPECT_THAT(port_.Accesses(), ElementsAreArray(expected));
}

}  // namespace
}  // namespace velnoris::test
