/*
 * Pins down how port settings are read from INI text: LoadPortsConfig takes a path,
 * ParsePortsConfig takes the text itself, and ParseIniInteger reads single numbers. A PortsConfig
 * starts from defaults that valid keys replace, so the tests check the resulting values as well as
 * the two ways of reporting trouble. A bad line leaves its default and adds a warning, while a
 * file that may not be read at all sets refusal. Expected values and fixture files have to change
 * together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugins/common/port_access/ports_config.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

namespace hwl {
namespace {

const std::string kFixtures = PORT_ACCESS_FIXTURES;

// A missing file is an ordinary case: defaults without a warning, unlike a bad value. The defaults
// listed here are the ones later tests expect to survive.
TEST(PortsConfigFile, MissingFileGivesTheDevicesBackendWithDefaultNames) {
  PortsConfig c = LoadPortsConfig(kFixtures + "/no_such_file.ini");
  EXPECT_EQ(c.backend, BackendKind::Devices);
  EXPECT_EQ(c.lpt[0], "/dev/parport0");
  EXPECT_EQ(c.lpt[1], "/dev/parport1");
  EXPECT_EQ(c.com[0], "/dev/ttyS0");
  EXPECT_EQ(c.com[3], "/dev/ttyS3");
  EXPECT_EQ(c.emulator.lptStatus, 0x78);
  EXPECT_EQ(c.emulator.adcBusyReads, 1);
  EXPECT_FALSE(c.emulator.comAdc);
  EXPECT_TRUE(c.emulator.comAvailable);
  EXPECT_TRUE(c.warnings.empty());
}

TEST(PortsConfigFile, ReadsEveryKey) {
  PortsConfig c = LoadPortsConfig(kFixtures + "/emulator_all_keys.ini");
  // front() on an empty vector would be undefined, but gtest evaluates the streamed part just when
  // the check fails, and then there is a warning to show.
  EXPECT_TRUE(c.warnings.empty()) << c.warnings.front();
  EXPECT_EQ(c.backend, BackendKind::Emulator);
  EXPECT_EQ(c.lpt[0], "/dev/parport3");
  EXPECT_EQ(c.lpt[1], "/dev/parport4");
  EXPECT_EQ(c.com[0], "/dev/ttyUSB0");
  EXPECT_EQ(c.com[1], "/dev/ttyUSB1");
  EXPECT_EQ(c.com[2], "/dev/ttyACM0");
  EXPECT_EQ(c.com[3], "/dev/ttyS9");
  const EmulatorConfig& e = c.emulator;
  // The fixture's values differ from the defaults (0x87 against 0x78, -1 against 1), so a skipped
  // key shows up as a failure.
  EXPECT_EQ(e.lptStatus, 0x87);
  EXPECT_EQ(e.comModemStatus, 48);
  EXPECT_TRUE(e.comAdc);
  EXPECT_FALSE(e.comAvailable);
  EXPECT_FALSE(e.adcInputs[0].sine);
  EXPECT_EQ(e.adcInputs[0].code, 1023);
  EXPECT_EQ(e.adcInputs[10].code, 7);
  EXPECT_EQ(e.adcInputs[1].code, 0);  // not named: stays 0
  ASSERT_TRUE(e.adcInputs[5].sine);
  EXPECT_DOUBLE_EQ(e.adcInputs[5].center, 512.0);
  EXPECT_DOUBLE_EQ(e.adcInputs[5].amplitude, 100.5);
  EXPECT_DOUBLE_EQ(e.adcInputs[5].periodSeconds, 2.5);
  EXPECT_EQ(e.adcBusyReads, -1);
  EXPECT_EQ(e.faultAfterAccesses, 980);
  // A relative log path lies beside ports.ini.
  EXPECT_EQ(e.logFile, kFixtures + "/logs/access.log");
}

TEST(PortsConfigFile, ReadsCrlfEndings) {
  PortsConfig c = LoadPortsConfig(kFixtures + "/crlf_endings.ini");
  EXPECT_EQ(c.backend, BackendKind::Emulator);
  EXPECT_EQ(c.com[0], "/dev/ttyUSB0");
  EXPECT_EQ(c.emulator.lptStatus, 0x7F);
}

// Editors that save UTF-8 with a byte-order mark put it before the first section line.
TEST(PortsConfigFile, ReadsAFileThatStartsWithAUtf8ByteOrderMark) {
  PortsConfig c = LoadPortsConfig(kFixtures + "/utf8_bom.ini");
  EXPECT_TRUE(c.warnings.empty()) << c.warnings.front();
  EXPECT_EQ(c.backend, BackendKind::Emulator);
  EXPECT_EQ(c.emulator.lptStatus, 0x7E);
}

TEST(PortsConfigFile, BadValuesKeepTheDefaultsAndWarn) {
  PortsConfig c = LoadPortsConfig(kFixtures + "/bad_values.ini");
  EXPECT_EQ(c.backend, BackendKind::Devices);
  EXPECT_EQ(c.com[0], "/dev/ttyS0");
  EXPECT_EQ(c.emulator.lptStatus, 0x78);
  EXPECT_EQ(c.emulator.comModemStatus, 0);
  EXPECT_FALSE(c.emulator.comAdc);
  EXPECT_EQ(c.emulator.adcInputs[1].code, 0);
  EXPECT_FALSE(c.emulator.adcInputs[2].sine);
  EXPECT_FALSE(c.emulator.adcInputs[3].sine);
  EXPECT_EQ(c.emulator.adcBusyReads, 1);
  EXPECT_EQ(c.emulator.faultAfterAccesses, 0);
  // After an unreadable section line no key belongs to [Emulator].
  EXPECT_EQ(c.emulator.adcInputs[4].code, 0);
  // Backend, COM1, LptStatus, ComModemStatus, ComDevice, AdcInput1..3, AdcBusyReads,
  // FaultAfterAccesses, the line without "=", the broken section.
  EXPECT_EQ(c.warnings.size(), 12u);
  EXPECT_NE(c.warnings.front().find("line 2"), std::string::npos) << c.warnings.front();
}

// LptStatus comes before the first section and again under [Other], and Backend stands under
// [Emulator]. A known key in the wrong place is passed over silently, as it may belong to somebody
// else.
TEST(PortsConfigText, KeysOutsideTheirSectionAreIgnored) {
  PortsConfig c = ParsePortsConfig(
      "LptStatus=0x12\n[Emulator]\nBackend=emulator\n[Other]\nLptStatus=0x34\n", "/x");
  EXPECT_EQ(c.backend, BackendKind::Devices);
  EXPECT_EQ(c.emulator.lptStatus, 0x78);
  EXPECT_TRUE(c.warnings.empty());
}

TEST(PortsConfigText, AbsoluteLogFileStaysAndEmptyMeansNoLog) {
  EXPECT_EQ(ParsePortsConfig("[Emulator]\nLogFile=/tmp/a.log\n", "/x").emulator.logFile,
            "/tmp/a.log");
  // Blanks and the ";" comment are stripped first, which leaves an empty value. That must stay
  // empty and not be joined to the folder "/x", or logging would be on.
  EXPECT_EQ(ParsePortsConfig("[Emulator]\nLogFile=   ; off\n", "/x").emulator.logFile, "");
}

// The inputs are numbered 0 to 10, so 11 is the first index outside the array. Such keys count as
// unknown names, hence no warning, whereas a bad value for AdcInput1 does warn.
TEST(PortsConfigText, AdcInputKeysBeyondTheElevenAreUnknown) {
  PortsConfig c = ParsePortsConfig("[Emulator]\nAdcInput11=5\nAdcInput-1=5\nAdcInputX=5\n", "/x");
  EXPECT_TRUE(c.warnings.empty());
  for (const AdcInputSource& in : c.emulator.adcInputs) EXPECT_EQ(in.code, 0);
}

TEST(PortsConfigText, SineParametersMustBeFiniteNumbers) {
  // 1e400 is written as a plain number but overflows a double, so it must be refused like inf. The
  // last entry is finite throughout and fails on its period of 0.
  for (const char* value : {"sine:inf,1,1", "sine:512,nan,1", "sine:512,1,inf", "sine:1e400,1,1",
                            "sine:-INF,1,1", "sine:512,400,NaN", "sine:512,400,0"}) {
    SCOPED_TRACE(value);
    PortsConfig c = ParsePortsConfig(std::string("[Emulator]\nAdcInput3=") + value + "\n", "/x");
    EXPECT_FALSE(c.emulator.adcInputs[3].sine);
    EXPECT_EQ(c.emulator.adcInputs[3].code, 0);
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_NE(c.warnings[0].find(value), std::string::npos) << c.warnings[0];
  }
  // Exponents and a negative amplitude are valid: this is centre 500, amplitude -400, period 0.001
  // s.
  EXPECT_TRUE(ParsePortsConfig("[Emulator]\nAdcInput3=sine:5e2,-4e2,1e-3\n", "/x").emulator.adcInputs[3].sine);
}

TEST(PortsConfigText, WarningsQuoteAtMost80BytesAndStopAfterAHundred) {
  const std::string huge(10 << 20, 'x');
  // One line of 10 MiB must not be copied into the warning: 80 bytes are quoted, followed by the
  // full length, 10485760. The key is reported in lower case.
  PortsConfig c = ParsePortsConfig("[Emulator]\nLptStatus=" + huge + "\n", "/x");
  ASSERT_EQ(c.warnings.size(), 1u);
  EXPECT_EQ(c.warnings[0], "line 2: ignored value \"" + std::string(80, 'x') + "\"... (" +
                               std::to_string(huge.size()) + " bytes) of lptstatus");
  // Exactly 80 bytes is the boundary: quoted whole, without the dots or the byte count.
  const std::string exact(80, 'y');
  EXPECT_EQ(ParsePortsConfig("[Emulator]\nLptStatus=" + exact + "\n", "/x").warnings.at(0),
            "line 2: ignored value \"" + exact + "\" of lptstatus");

  // A key is known and short, or left alone without a word.
  c = ParsePortsConfig("[Ports]\n" + std::string(300, 'k') + "=\nCOM2=\n[Emulator]\n" +
                           std::string(300, 'e') + "=\n", "/x");
  EXPECT_EQ(c.warnings, std::vector<std::string>{"line 3: ignored value \"\" of com2"});

  std::string manyBad;
  for (int i = 0; i < 1000; ++i) manyBad += "no equals sign\n";
  c = ParsePortsConfig(manyBad, "/x");
  ASSERT_EQ(c.warnings.size(), kMaxPortsWarnings + 1);
  EXPECT_EQ(c.warnings[kMaxPortsWarnings - 1], "line 100: line without \"=\" ignored");
  EXPECT_EQ(c.warnings.back(), "900 more lines ignored");
}

// Each of these stands for a hostile VELNORIS_PORTS_FILE: the defaults, at once, with a reason.
TEST(PortsConfigFile, AnythingButARegularFileWithin16MiBIsRefusedAtOnce) {
  velnoris::test_support::TempFolder folder("ports_cfg");
  const std::string fifo = folder.PathOf("fifo.ini");
  ASSERT_TRUE(velnoris::test_support::MakeFifo(fifo));
  const std::string large = folder.PathOf("large.ini");
  // 17 MiB lies just over the limit; a sparse file has that size without the data being written.
  ASSERT_TRUE(velnoris::test_support::MakeSparseFile(large, 17 << 20));
  const std::string dir = folder.PathOf("folder.ini");
  std::filesystem::create_directory(dir);
  const struct {
    std::string path;
    std::string refusal;
  } cases[] = {
      {fifo, "Le fichier " + fifo + " n'est pas un fichier ordinaire."},
      {"/dev/zero", "Le fichier /dev/zero n'est pas un fichier ordinaire."},
      {dir, "Le fichier " + dir + " n'est pas un fichier ordinaire."},
      {large, "Le fichier " + large + " fait plus de 16 Mio."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    PortsConfig config;
    // Set to the opposite of the expected result, so that finding Devices below proves the load
    // really delivered a fresh configuration.
    config.backend = BackendKind::Emulator;
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero has no end,
    // so the time limit matters as much as the result.
    EXPECT_TRUE(velnoris::test_support::ReturnsWithinASecond(
        [&] { config = LoadPortsConfig(c.path); }, fifo));
    EXPECT_EQ(config.refusal, c.refusal);
    EXPECT_EQ(config.backend, BackendKind::Devices);
    EXPECT_EQ(config.com[0], "/dev/ttyS0");
    EXPECT_TRUE(config.warnings.empty());
  }
  EXPECT_EQ(LoadPortsConfig(kFixtures + "/crlf_endings.ini").refusal, "");
}

// One input for ParseIniInteger; value is compared just when ok is true.
struct IntegerCase {
  const char* text;
  bool ok;
  long value;
};

class IniIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniIntegerTest, ParsesDecimalAndHex) {
  // No row expects 12345, so a parser that reports success without storing a result is caught.
  long v = 12345;
  EXPECT_EQ(ParseIniInteger(GetParam().text, v), GetParam().ok) << GetParam().text;
  if (GetParam().ok) {
    EXPECT_EQ(v, GetParam().value) << GetParam().text;
  }
}

// Accepted are surrounding blanks, one sign and 0x in either case: 0XfF is 15 * 16 + 15 = 255.
// "0x0x5" and "-+1" guard against stripping a prefix or sign and handing the rest to strtol, which
// would accept a second one.
INSTANTIATE_TEST_SUITE_P(Values, IniIntegerTest,
                         ::testing::Values(IntegerCase{"0", true, 0}, IntegerCase{"120", true, 120},
                                           IntegerCase{" 0x78 ", true, 0x78},
                                           IntegerCase{"0XfF", true, 255},
                                           IntegerCase{"-1", true, -1},
                                           IntegerCase{"+7", true, 7},
                                           IntegerCase{"", false, 0}, IntegerCase{"0x", false, 0},
                                           IntegerCase{"12a", false, 0},
                                           IntegerCase{"1 2", false, 0},
                                           IntegerCase{"$78", false, 0},
                                           IntegerCase{"--1", false, 0},
                                           IntegerCase{"0x0x5", false, 0},
                                           IntegerCase{"-+1", false, 0},
                                           IntegerCase{"a", false, 0}));

}  // namespace
}  // namespace hwl
