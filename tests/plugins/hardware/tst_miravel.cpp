// Miravel.hwl loaded through the host's library interface, against the emulated serial port with
// either bare modem lines or the emulated converter wired to them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "hardware_plugin_fixture.h"
#include "host/plugin_messages.h"
#include "tests/support/fake_platform.h"

namespace velnoris::test {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr uint16_t kLcr = 0x3FB;
constexpr uint16_t kMcr = 0x3FC;
constexpr uint16_t kMsr = 0x3FE;
constexpr int kChannels = 14;

// The codes the emulated converter gives for addresses 0 to 10, and for 11 to 13.
constexpr unsigned InputCode(unsigned address) { return 37 * address + 5; }
constexpr std::array<unsigned, 3> kReferenceCodes{512, 0, 1023};

class MiravelTest : public HardwarePluginTest {
 protected:
  // The messages the plug-in shows reach this platform through the program's exported message
  // function, as they would reach the window.
  void SetUp() override { RegisterPluginMessageTarget(&platform_); }
  void TearDown() override {
    HardwarePluginTest::TearDown();
    UnregisterPluginMessageTarget(&platform_);
  }
  const std::vector<std::string>& HostMessages() const { return platform_.messages; }

  // Bare modem lines that always read `status` (CTS = NOT data bit, DSR = NOT finished).
  void LoadLines(const std::string& status, EmulatorKeys more = {}) {
    more.emplace_back("ComDevice", "lines");
    more.emplace_back("ComModemStatus", status);
    LoadSelected(more);
  }
  // The converter, its inputs 0-10 at InputCode(k).
  void LoadConverter(EmulatorKeys more = {}) {
    more.emplace_back("ComDevice", "adc");
    for (unsigned k = 0; k < 11; ++k) {
      more.emplace_back("AdcInput" + std::to_string(k), std::to_string(InputCode(k)));
    }
    LoadSelected(more);
  }
  void LoadSelected(const EmulatorKeys& keys) {
    Load("Miravel.hwl", keys);
    Lib().SetActivePortBaseAddr(kLpt1, kCom1, kJoy);
  }

  test_support::FakePlatform platform_;
};

TEST_F(MiravelTest, AnswersItsFixedDescription) {
  LoadLines("0x10");
  ExpectFixedAnswers({{0, 1, 0},
                      "11 Entr\xE9" "es Anal. sur port COM",
                      "Interface 11 entr\xE9" "es analogiques bas\xE9" "e sur le Miravel",
                      5.0, {10, 14, 0}});
  EXPECT_EQ(LongDesc(15), "Interface 11 en");
  EXPECT_THAT(port_.Accesses(), IsEmpty());
}

TEST_F(MiravelTest, LabelsElevenInputsAndThreeReferencesUpToTheLastIndex) {
  LoadLines("0x10");
  LabelTable labels;
  Lib().GetInputsLabel(labels.data(), 127);
  EXPECT_EQ(labels.Text(0), "Miravel Entr\xE9" "e anal. #001");
  EXPECT_EQ(labels.Text(10), "Miravel Entr\xE9" "e anal. #011");
  EXPECT_EQ(labels.Text(11), "Miravel Test R\xE9" "f. #001");
  EXPECT_EQ(labels.Text(13), "Miravel Test R\xE9" "f. #003");
  for (unsigned i = 14; i < 128; ++i) EXPECT_TRUE(labels.Untouched(i)) << "entry " << i;

  LabelTable cut;
  Lib().GetInputsLabel(cut.data(), 11);
  EXPECT_EQ(cut.Text(11), "Miravel Test R\xE9" "f. #001");
  for (unsigned i = 12; i < 128; ++i) EXPECT_TRUE(cut.Untouched(i)) << "entry " << i;
}

struct DataLineCase {
  const char* name;
  const char* status;  // DSR clear: every conversion has ended
  double value;
};

class MiravelDataLineTest : public MiravelTest,
                            public ::testing::WithParamInterface<DataLineCase> {};

TEST_P(MiravelDataLineTest, AConstantDataLineGivesTheSameValueEverywhere) {
  LoadLines(GetParam().status);
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 1);
  for (int i = 0; i < kChannels; ++i) EXPECT_EQ(scan.analog[i], GetParam().value) << "entry " << i;
  for (int i = kChannels; i < 64; ++i) EXPECT_EQ(scan.analog[i], kAnalogSentinel) << "entry " << i;
  for (int i = 0; i < 64; ++i) EXPECT_EQ(scan.digital[i], kDigitalSentinel) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MiravelDataLineTest,
    ::testing::Values(DataLineCase{"DataAlwaysZero", "0x10", 0.0},     // CTS asserted
                      DataLineCase{"DataAlwaysOne", "0x00", 0.1023},  // CTS off
                      DataLineCase{"UnusedLinesIgnored", "0xD0", 0.0}),
    CaseNameField{});

// One scan, register by register: per clock the address bit (RTS = NOT bit), clock high
// (DTR 0), a data read, clock low (DTR 1); after ten clocks one end-of-conversion read.
TEST_F(MiravelTest, ScanClocksEachAddressMostSignificantBitFirst) {
  LoadLines("0x10");
  ASSERT_EQ(Call(&PluginLibrary::InitHard), 1);
  port_.Mark();
  ASSERT_EQ(Scan().ok, 1);
  std::vector<PortAccess> expected;
  const auto write = [&expected](bool dtr, bool rts) {
    expected.push_back(Write(kLcr, 0x00));
    expected.push_back(Write(kMcr, static_cast<uint8_t>((dtr ? 1 : 0) | (rts ? 2 : 0))));
  };
  for (unsigned address = 0; address < kChannels; ++address) {
    for (int c = 1; c <= 10; ++c) {
      const bool bit = c <= 4 && ((address >> (4 - c)) & 1u) != 0;
      write(true, !bit);
      write(false, !bit);
      expected.push_back(Read(kMsr, 0x10));
      write(true, !bit);
    }
    expected.push_back(Read(kMsr, 0x10));
  }
  EXPECT_THAT(port_.Accesses(), ElementsAreArray(expected));
}

// Entry k holds the conversion of address k; entry 13 the one the last transfer of the previous
// scan started, so only the second scan gives reference 3.
TEST_F(MiravelTest, ScanDeliversEachAddressAtItsEntryThroughThePipeline) {
  LoadConverter();
  ASSERT_EQ(Call(&PluginLibrary::InitHard), 1);
  const ScanResult first = Scan();
  ASSERT_EQ(first.ok, 1);
  for (unsigned k = 0; k < 11; ++k) EXPECT_EQ(first.analog[k], InputCode(k) / 10000.0) << k;
  EXPECT_EQ(first.analog[11], kReferenceCodes[0] / 10000.0);
  EXPECT_EQ(first.analog[12], kReferenceCodes[1] / 10000.0);

  const ScanResult second = Scan();
  ASSERT_EQ(second.ok, 1);
  for (unsigned k = 0; k < 11; ++k) EXPECT_EQ(second.analog[k], InputCode(k) / 10000.0) << k;
  EXPECT_EQ(second.analog[13], kReferenceCodes[2] / 10000.0);
  EXPECT_EQ(second.analog[14], kAnalogSentinel);
}

TEST_F(MiravelTest, ScanWritesNoAnalogEntryAboveTheLastIndex) {
  LoadConverter();
  ASSERT_EQ(Call(&PluginLibrary::InitHard), 1);
  const ScanResult scan = Scan(5, 0);
  ASSERT_EQ(scan.ok, 1);
  EXPECT_EQ(scan.analog[5], InputCode(5) / 10000.0);
  for (int i = 6; i < 64; ++i) EXPECT_EQ(scan.analog[i], kAnalogSentinel) << "entry " << i;
  EXPECT_EQ(scan.digital[0], kDigitalSentinel);
}

// Each transfer gives up waiting after 20 ms; the scan still completes (about 0.3 s).
TEST_F(MiravelTest, ANeverEndingConversionStillCompletesTheScan) {
  LoadConverter({{"AdcBusyReads", "-1"}});
  ASSERT_EQ(Call(&PluginLibrary::InitHard), 1);
  port_.Mark();
  EXPECT_EQ(Scan().ok, 1);
  const auto reads = port_.Reads();
  EXPECT_GT(reads.size(), static_cast<std::size_t>(kChannels * 11));
}

TEST_F(MiravelTest, AFaultInterruptingTheScanLeavesEveryEntryAsPassed) {
  LoadConverter({{"FaultAfterAccesses", "100"}});
  ASSERT_EQ(Call(&PluginLibrary::InitHard), 1);
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(scan.analog[i], kAnalogSentinel) << "entry " << i;
  EXPECT_THAT(HostMessages(), IsEmpty());  // no driver message outside the direct backend
}

TEST_F(MiravelTest, InitIdlesTheLines) {
  LoadLines("0x10");
  EXPECT_EQ(Call(&PluginLibrary::InitHard), 1);
  EXPECT_THAT(port_.Accesses(), ElementsAre(Write(kLcr, 0x00), Write(kMcr, 0x03)));
}

TEST_F(MiravelTest, UsesTheLowSixteenBitsOfTheComAddressAsTheRegisterBase) {
  LoadLines("0x10");
  SetPortsRaw(kLpt1, 0xFFFF0000u | kCom2, kJoy);
  EXPECT_EQ(Call(&PluginLibrary::InitHard), 1);
  EXPECT_THAT(port_.Accesses(), ElementsAre(Write(0x2FB, 0x00), Write(0x2FC, 0x03)));
}

// An address that names no serial port is still used as the register base: there the port
// layer finds no register, and the write fails.
TEST_F(MiravelTest, ANonStandardComAddressStillServesAsTheRegisterBase) {
  LoadLines("0x10");
  Lib().SetActivePortBaseAddr(kLpt1, 0x300, kJoy);
  EXPECT_EQ(Call(&PluginLibrary::InitHard), 0);
  EXPECT_EQ(Scan().ok, 0);
  EXPECT_THAT(port_.Accesses(), IsEmpty());
}

TEST_F(MiravelTest, LineTestAssertsEachOutputAloneAndRestoresTheLines) {
  LoadLines("0x10");
  ASSERT_EQ(Call(&PluginLibrary::InitHard), 1);
  port_.Mark();
  EXPECT_EQ(Call(&PluginLibrary::RunTest), 1);
  EXPECT_THAT(port_.Accesses(),
              ElementsAre(Write(kLcr, 0x00), Write(kMcr, 0x00),   // all off
                          Write(kLcr, 0x00), Write(kMcr, 0x01),   // DTR
                          Write(kLcr, 0x00), Write(kMcr, 0x02),   // RTS
                          Write(kLcr, 0x40), Write(kMcr, 0x00),   // break
                          Write(kLcr, 0x00), Write(kMcr, 0x00),   // all off
                          Write(kLcr, 0x00), Write(kMcr, 0x03)));  // idle lines restored
}

// Init (2 writes), two break toggles (4 writes), then the 7th access faults: nothing follows.
TEST_F(MiravelTest, ResetStopsAtTheFirstFailedWrite) {
  LoadLines("0x10", {{"FaultAfterAccesses", "7"}});
  EXPECT_EQ(Call(&PluginLibrary::ResetHard), 0);
  EXPECT_THAT(port_.Writes(),
              ElementsAre(Write(kLcr, 0x00), Write(kMcr, 0x03), Write(kLcr, 0x40),
                          Write(kMcr, 0x03), Write(kLcr, 0x00), Write(kMcr, 0x03)));
  EXPECT_THAT(HostMessages(), IsEmpty());
}

// About one second of break pulses, then break off, address low, clock low.
TEST_F(MiravelTest, ResetPulsesBreakThenIdlesTheLines) {
  LoadLines("0x10");
  EXPECT_EQ(Call(&PluginLibrary::ResetHard), 1);
  const auto writes = port_.Writes();
  ASSERT_GE(writes.size(), 2u + 2u * 10u + 6u);
  ASSERT_EQ(writes.size() % 2, 0u);
  for (std::size_t i = 0; i < writes.size(); i += 2) {
    EXPECT_EQ(writes[i].address, kLcr) << i;
    EXPECT_EQ(writes[i + 1], Write(kMcr, 0x03)) << i;
  }
  const std::size_t toggles = (writes.size() - 2 - 6) / 2;
  for (std::size_t n = 0; n < toggles; ++n) {
    EXPECT_EQ(writes[2 + 2 * n].value, n % 2 == 0 ? 0x40 : 0x00) << "toggle " << n;
  }
  for (std::size_t i = writes.size() - 6; i < writes.size(); i += 2) {
    EXPECT_EQ(writes[i], Write(kLcr, 0x00)) << i;
  }
}

// Only port selections run under the direct backend: no register is touched on a real machine.
TEST_F(MiravelTest, DirectBackendTellsTheDriverStateAtEachPortSelection) {
  Load("Miravel.hwl", {}, "direct");
  Lib().SetActivePortBaseAddr(kLpt1, kCom1, kJoy);
  Lib().SetActivePortBaseAddr(kLpt1, kCom2, kJoy);
  const auto& messages = HostMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_THAT(messages[0], AnyOf("Chargement Driver NT : OK", "Chargement Driver NT : Erreur !"));
  EXPECT_EQ(messages[1], messages[0]);
}

TEST_F(MiravelTest, EmulatorPortSelectionShowsNoMessage) {
  LoadLines("0x10");
  Lib().SetActivePortBaseAddr(kLpt1, kCom2, kJoy);
  EXPECT_THAT(HostMessages(), IsEmpty());
}

}  // namespace
}  // namespace velnoris::test
