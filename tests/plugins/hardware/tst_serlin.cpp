// Serlin.hwl loaded through the host's library interface, against the emulated serial port.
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

// An address that names no serial port: selecting it leaves the plug-in without a device even
// while the emulator has one available.
constexpr uint16_t kNonStandardCom = 0x300;

class SerlinTest : public HardwarePluginTest {
 protected:
  // Selects the port after loading, so a test starts with an address chosen and no scan made. The
  // status text goes to the emulator as ComModemStatus, and the caller's extra keys stand ahead of
  // the two added here.
  void LoadWithStatus(const std::string& status, uint16_t com = kCom1, EmulatorKeys more = {}) {
    more.emplace_back("ComDevice", "lines");
    more.emplace_back("ComModemStatus", status);
    Load("Serlin.hwl", more);
    Lib().SetActivePortBaseAddr(kLpt1, com, kJoy);
  }
  // The first four digital entries, in the order CTS, DSR, RI, DCD.
  static std::array<hwl_flag, 4> Inputs(const ScanResult& scan) {
    return {scan.digital[0], scan.digital[1], scan.digital[2], scan.digital[3]};
  }
};

TEST_F(SerlinTest, AnswersItsFixedDescription) {
  LoadWithStatus("0x00");
  // The strings hold Latin-1 bytes. Each literal is split after \xE9 because a hex escape swallows
  // all hex digits that follow, and the "e" of "es" would be one.
  ExpectFixedAnswers({{0, 1, 0},
                      "4 Entr\xE9" "es Num. sur port COM",
                      "4 entr\xE9" "es num\xE9riques directes sur port s\xE9rie",
                      0.0, {0, 0, 4}});

  LabelTable labels;
  Lib().GetInputsLabel(labels.data(), 127);
  EXPECT_EQ(labels.Text(64), "CTS");
  EXPECT_EQ(labels.Text(65), "DSR");
  EXPECT_EQ(labels.Text(66), "RI");
  EXPECT_EQ(labels.Text(67), "DCD");
  // Labels of digital inputs start at entry 64, so the four inputs fill 64 to 67 and the other
  // entries must keep their fill.
  for (unsigned i = 0; i < 128; ++i) {
    if (i < 64 || i > 67) {
      EXPECT_TRUE(labels.Untouched(i)) << "entry " << i;
    }
  }
  // Loading, selecting a port and describing itself must not touch the hardware.
  EXPECT_THAT(port_.Accesses(), IsEmpty());
}

struct ModemCase {
  const char* name;
  const char* status;
  std::array<hwl_flag, 4> inputs;  // CTS, DSR, RI, DCD
};

class SerlinStatusTest : public SerlinTest, public ::testing::WithParamInterface<ModemCase> {};

TEST_P(SerlinStatusTest, ReadsTheFourInputsFromTheModemStatusRegister) {
  LoadWithStatus(GetParam().status);
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 1);
  EXPECT_EQ(Inputs(scan), GetParam().inputs);
  // The plug-in may write only its own four entries; the sentinels show that the rest of both
  // arrays is left alone.
  for (int i = 4; i < 64; ++i) EXPECT_EQ(scan.digital[i], kDigitalSentinel) << "entry " << i;
  for (int i = 0; i < 64; ++i) EXPECT_EQ(scan.analog[i], kAnalogSentinel) << "entry " << i;
  unsigned status = 0;
  // The log holds the whole register byte, so 0x0F is expected there even though it yields four
  // zero inputs. ElementsAre also pins a scan to a single read.
  std::sscanf(GetParam().status, "%x", &status);
  EXPECT_THAT(port_.Accesses(), ElementsAre(Read(0x3FE, static_cast<uint8_t>(status))));
}

// Bits 4 to 7 carry CTS, DSR, RI and DCD: 0x30 sets bits 4 and 5 and gives {1, 1, 0, 0}. Bits 0 to
// 3 must not leak into the inputs.
INSTANTIATE_TEST_SUITE_P(
    Lines, SerlinStatusTest,
    ::testing::Values(ModemCase{"CtsAndDsr", "0x30", {1, 1, 0, 0}},
                      ModemCase{"AllAsserted", "0xF0", {1, 1, 1, 1}},
                      ModemCase{"OnlyLowBits", "0x0F", {0, 0, 0, 0}},
                      ModemCase{"OnlyRi", "0x40", {0, 0, 1, 0}},
                      ModemCase{"OnlyDcd", "0x80", {0, 0, 0, 1}}),
    CaseNameField{});

struct MissingDeviceCase {
  const char* name;
  const char* comAvailable;
  uint16_t com;
};

class SerlinMissingDeviceTest : public SerlinTest,
                                public ::testing::WithParamInterface<MissingDeviceCase> {};

// Right after loading and selecting the port: nothing was ever read.
TEST_P(SerlinMissingDeviceTest, ScansReportZeroWithInputsZeroAndTouchNoRegister) {
  // With 0xF0 any real read would give four ones, so zeros prove that the register was not used.
  LoadWithStatus("0xF0", GetParam().com, {{"ComAvailable", GetParam().comAvailable}});
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 0);
  EXPECT_EQ(Inputs(scan), (std::array<hwl_flag, 4>{0, 0, 0, 0}));
  EXPECT_EQ(scan.digital[4], kDigitalSentinel);
  EXPECT_THAT(port_.Accesses(), IsEmpty());
}

// The device can be missing in two ways: absent at a standard address, or available while the
// address is 0x300.
INSTANTIATE_TEST_SUITE_P(
    Devices, SerlinMissingDeviceTest,
    ::testing::Values(MissingDeviceCase{"DeviceAbsent", "0", kCom1},
                      MissingDeviceCase{"AddressNamesNoDevice", "1", kNonStandardCom}),
    CaseNameField{});

TEST_F(SerlinTest, LineTestWithoutItsDeviceReportsZeroAndTouchesNoRegister) {
  LoadWithStatus("0x30", kCom1, {{"ComAvailable", "0"}});
  EXPECT_EQ(Call(&PluginLibrary::RunTest), 0);
  EXPECT_THAT(port_.Accesses(), IsEmpty());
}

TEST_F(SerlinTest, AfterLosingItsDeviceScansRepeatTheLastGoodReading) {
  LoadWithStatus("0x30");
  ASSERT_EQ(Scan().ok, 1);
  Lib().SetActivePortBaseAddr(kLpt1, kNonStandardCom, kJoy);
  // The first scan has already logged a read; marking here makes the checks below cover later
  // accesses only.
  port_.Mark();
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 0);
  // A failed scan still fills the inputs, with the last good values; they are zero only when
  // nothing was read before.
  EXPECT_EQ(Inputs(scan), (std::array<hwl_flag, 4>{1, 1, 0, 0}));
  EXPECT_THAT(port_.Accesses(), IsEmpty());

  Lib().SetActivePortBaseAddr(kLpt1, kCom2, kJoy);  // a standard port again: the device is back
  EXPECT_EQ(Scan().ok, 1);
  EXPECT_THAT(port_.Accesses(), ElementsAre(Read(0x2FE, 0x30)));
}

TEST_F(SerlinTest, AFaultDuringAScanKeepsThePreviousInputs) {
  // The second access faults. A scan costs one read, so the first scan passes and the second one
  // fails.
  LoadWithStatus("0x30", kCom1, {{"FaultAfterAccesses", "2"}});
  ASSERT_EQ(Scan().ok, 1);
  const ScanResult scan = Scan();
  EXPECT_EQ(scan.ok, 0);
  EXPECT_EQ(Inputs(scan), (std::array<hwl_flag, 4>{1, 1, 0, 0}));
}

TEST_F(SerlinTest, InitAndResetTouchNoRegister) {
  LoadWithStatus("0x30");
  EXPECT_EQ(Call(&PluginLibrary::InitHard), 1);
  EXPECT_EQ(Call(&PluginLibrary::ResetHard), 1);
  EXPECT_THAT(port_.Accesses(), IsEmpty());
}

// DTR, RTS and break asserted alone between two all-off steps, then the restored (off) lines.
TEST_F(SerlinTest, LineTestAssertsEachOutputAloneAndRestoresTheRegisters) {
  LoadWithStatus("0x30");
  ASSERT_EQ(Call(&PluginLibrary::InitHard), 1);
  EXPECT_EQ(Call(&PluginLibrary::RunTest), 1);
  // Six steps of two writes, the line control register (0x3FB) before the modem control register
  // (0x3FC). Both are written at each step even if one does not change, and no register is read.
  EXPECT_THAT(port_.Accesses(),
              ElementsAre(Write(0x3FB, 0x00), Write(0x3FC, 0x00),   // all off
                          Write(0x3FB, 0x00), Write(0x3FC, 0x01),   // DTR
                          Write(0x3FB, 0x00), Write(0x3FC, 0x02),   // RTS
                          Write(0x3FB, 0x40), Write(0x3FC, 0x00),   // break
                          Write(0x3FB, 0x00), Write(0x3FC, 0x00),   // all off
                          Write(0x3FB, 0x00), Write(0x3FC, 0x00)));  // restored
}

}  // namespace
}  // namespace velnoris::test
