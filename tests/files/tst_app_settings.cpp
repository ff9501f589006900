/*
 * Runs ReadAppSettings and WriteAppSettings against files in a temporary folder and compares the
 * resulting fields, or the bytes on disk, with what a run of the program should leave. Reading
 * fills a TAppSettings and a separate plug-in path; writing merges both back into whatever the
 * file already holds, so foreign sections, key order and a byte-order mark stay. State passes
 * between the two calls through the settings: a refused read sets FileRefused there, and the next
 * write then leaves the file alone. The optional Logging and Publish sections appear once their
 * settings leave the defaults, and remain in a file that has them.
 */
#include "files/app_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/core.h"
#include "ini_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/odd_files.h"

namespace velnoris {
namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;

// What a first closing writes with every value at its default; %s is the plug-in path.
std::string DefaultSettingsText(const std::string& pluginFileName) {
  // Section order, key order and the CRLF endings all count, because callers compare the whole
  // file with this text. A changed default has to be changed here and in ExpectDefaults. The
  // Logging and Publish sections are absent on purpose: at their defaults they are not written to
  // a new file.
  return "[Values]\r\n"
         "MaxAnalogValues=64\r\n"
         "MaxDigitalValues=64\r\n"
         "[HWInterface]\r\n"
         "PluginFileName=" + pluginFileName + "\r\n"
         "PortLPTToUse=888\r\n"
         "PortCOMToUse=1016\r\n"
         "PortJOYToUse=513\r\n"
         "[Chart]\r\n"
         "ChartClearAtStartOfCapture=0\r\n"
         "ChartMaxPoints=100\r\n"
         "ChartMaxPointsBeforeFirstAlarm=10\r\n"
         "ChartMaxPointsAfterLastAlarm=10\r\n"
         "[UserMessages]\r\n"
         "ShowMsgNTDriver=1\r\n"
         "ShowMsgPluginTestResult=1\r\n"
         "[Capture]\r\n"
         "CaptureInterval=100\r\n"
         "AlarmCounterResetOnStartCapture=1\r\n"
         "ChartInsertMarkerOnStartCapture=1\r\n";
}

// Covers the fields that DefaultSettingsText writes, not the logging, publishing or refusal
// fields. EXPECT rather than ASSERT lets one run list all the fields that differ.
void ExpectDefaults(const TAppSettings& s) {
  EXPECT_EQ(s.MaxAnalogValues, 64);
  EXPECT_EQ(s.MaxDigitalValues, 64);
  EXPECT_EQ(s.PortLPTToUse, 888);
  EXPECT_EQ(s.PortCOMToUse, 1016);
  EXPECT_EQ(s.PortJOYToUse, 513);
  EXPECT_FALSE(s.ChartClearAtStartOfCapture);
  EXPECT_EQ(s.ChartMaxPoints, 100);
  EXPECT_EQ(s.ChartMaxPointsBeforeFirstAlarm, 10);
  EXPECT_EQ(s.ChartMaxPointsAfterLastAlarm, 10);
  EXPECT_TRUE(s.ShowMsgNTDriver);
  EXPECT_TRUE(s.ShowMsgPluginTestResult);
  EXPECT_EQ(s.CaptureInterval, 100);
  EXPECT_TRUE(s.ChartInsertMarkerOnStartCapture);
  EXPECT_TRUE(s.AlarmCounterResetOnStartCapture);
}

// GoogleTest builds a new fixture object for each test, so settings, plug-in path and folder
// content never carry over from one test to the next.
class AppSettingsTest : public testing_support::TempFolderTest {
 protected:
  // The settings touch no window and no clock; these only let a Core be built.
  test_support::FakePlatform platform_;
  test_support::FakeClock clock_;
  // Declared after the platform and the clock because its constructor takes both, and members are
  // built in declaration order. The separator is a comma here, while some tests read back with a
  // point.
  Core core_{platform_, clock_, ','};
};

TEST_F(AppSettingsTest, WithoutAFileEverySettingHasItsDefaultAndTheFirstCloseWritesAllKeys) {
  const std::string path = PathOf("velnoris.ini");
  core_.settings.CaptureInterval = 7;  // to see that reading sets every field
  // A missing key has to empty the path. If reading left the variable alone, a plug-in from an
  // earlier state would survive.
  core_.host.ActivePlugin.PluginFileName = "stale";
  ReadAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  ExpectDefaults(core_.settings);
  EXPECT_EQ(core_.host.ActivePlugin.PluginFileName, "");
  EXPECT_FALSE(std::filesystem::exists(path)) << "reading must not create the file";

  // Writes what the read has just produced, so this also ties the reader's defaults to the text of
  // a first close.
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_EQ(ReadBytes(path), DefaultSettingsText(""));
}

// No read comes first here: the values a new Core starts with must already be the defaults. The
// doubled backslashes are C++ escapes, and the file holds single ones, since the writer does not
// escape the path.
TEST_F(AppSettingsTest, ClosingWithAPluginWritesTheSettingsPartByteForByte) {
  const std::string path = PathOf("velnoris.ini");
  core_.host.ActivePlugin.PluginFileName = "C:\\Acquisition\\Miravel.hwl";
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_EQ(ReadBytes(path), DefaultSettingsText("C:\\Acquisition\\Miravel.hwl"));
}

TEST_F(AppSettingsTest, WindowSectionWrittenFirstStaysBeforeTheSettings) {
  const std::string path = PathOf("velnoris.ini");
  const std::string placement =
      "[FormsSizeAndPos]\r\nfmMain_Left=263\r\nfmMain_Top=198\r\n"
      "fmMain_Width=628\r\nfmMain_Height=450\r\n";
  WriteBytes(path, placement);
  core_.host.ActivePlugin.PluginFileName = "/opt/velnoris/_Simulation.hwl";
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  // Plain concatenation: the missing sections are appended after the existing one, with no blank
  // line between and no reordering.
  EXPECT_EQ(ReadBytes(path), placement + DefaultSettingsText("/opt/velnoris/_Simulation.hwl"));
}

TEST_F(AppSettingsTest, ValuesAreTakenAsReadWithoutRangeChecks) {
  struct Case {
    const char* section;
    const char* line;
    // Widened to int64_t so that bool, 16-bit and signed fields share one comparison: 65535 stays
    // positive and -5 stays negative.
    std::function<int64_t(const TAppSettings&)> field;
    int64_t expected;
  };
  // Numbers may be hexadecimal with 0x or $ (0x278 is 632, $10 is 16). Ports keep their low 16
  // bits: 66552 - 65536 = 1016, and -1 becomes 65535. Text that is no number gives the key's
  // default, as does 4294967296, which needs 33 bits and would otherwise be cut to 0. For switches
  // a nonzero number such as 2 means on, and a word such as "yes" gives the default. Zero and
  // negative values pass unchanged, and key names ignore letter case and spaces around the equals
  // sign.
  const std::vector<Case> cases = {
      {"HWInterface", "PortLPTToUse=0x278", [](const TAppSettings& s) { return s.PortLPTToUse; },
       632},
      {"HWInterface", "PortCOMToUse=66552", [](const TAppSettings& s) { return s.PortCOMToUse; },
       1016},
      {"HWInterface", "PortJOYToUse=-1", [](const TAppSettings& s) { return s.PortJOYToUse; },
       65535},
      {"HWInterface", "PortJOYToUse=joystick",
       [](const TAppSettings& s) { return s.PortJOYToUse; }, 513},
      {"UserMessages", "ShowMsgPluginTestResult=2",
       [](const TAppSettings& s) { return s.ShowMsgPluginTestResult; }, 1},
      {"UserMessages", "ShowMsgPluginTestResult=yes",
       [](const TAppSettings& s) { return s.ShowMsgPluginTestResult; }, 1},
      {"UserMessages", "ShowMsgNTDriver=0", [](const TAppSettings& s) { return s.ShowMsgNTDriver; },
       0},
      {"Chart", "ChartClearAtStartOfCapture=abc",
       [](const TAppSettings& s) { return s.ChartClearAtStartOfCapture; }, 0},
      {"Chart", "ChartClearAtStartOfCapture=1",
       [](const TAppSettings& s) { return s.ChartClearAtStartOfCapture; }, 1},
      {"Chart", "ChartMaxPoints=0", [](const TAppSettings& s) { return s.ChartMaxPoints; }, 0},
      {"Chart", "chartmaxpointsafterlastalarm = $10",
       [](const TAppSettings& s) { return s.ChartMaxPointsAfterLastAlarm; }, 16},
      {"Capture", "CaptureInterval=-5", [](const TAppSettings& s) { return s.CaptureInterval; },
       -5},
      {"Capture", "CaptureInterval=4294967296",
       [](const TAppSettings& s) { return s.CaptureInterval; }, 100},
      {"Values", "MaxAnalogValues=1000", [](const TAppSettings& s) { return s.MaxAnalogValues; },
       1000},
      {"Capture", "AlarmCounterResetOnStartCapture=0",
       [](const TAppSettings& s) { return s.AlarmCounterResetOnStartCapture; }, 0},
      {"Capture", "ChartInsertMarkerOnStartCapture=0",
       [](const TAppSettings& s) { return s.ChartInsertMarkerOnStartCapture; }, 0},
  };
  const std::string path = PathOf("velnoris.ini");
  for (const Case& c : cases) {
    // One key per file, so the other settings come from defaults. The bare line feeds also show
    // that the reader does not insist on CRLF.
    WriteBytes(path, std::string("[") + c.section + "]\n" + c.line + "\n");
    // Starts each case from the defaults, so a value read by the case before cannot make this one
    // pass.
    core_.settings = TAppSettings{};
    ReadAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
    EXPECT_EQ(c.field(core_.settings), c.expected) << c.line;
  }
}

TEST_F(AppSettingsTest, PluginPathIsReadIntoTheActivePluginRecord) {
  const std::string path = PathOf("velnoris.ini");
  // Section name in lower case, an indented key and spaces on both sides of the value: the names
  // still match, and the path comes out trimmed.
  WriteBytes(path, "[hwinterface]\r\n  PluginFileName =  /opt/velnoris/Parlin.hwl  \r\n");
  ReadAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_EQ(core_.host.ActivePlugin.PluginFileName, "/opt/velnoris/Parlin.hwl");
}

TEST_F(AppSettingsTest, EverySettingSurvivesAWriteAndARead) {
  const std::string path = PathOf("velnoris.ini");
  TAppSettings& s = core_.settings;
  // Each value below differs from its default, so a key that the writer or the reader forgot shows
  // up as a mismatch. Zero, -5 and 65535 also show that neither side clamps.
  s.MaxAnalogValues = 11;
  s.MaxDigitalValues = 0;
  s.PortLPTToUse = 632;
  s.PortCOMToUse = 744;
  s.PortJOYToUse = 65535;
  s.ChartClearAtStartOfCapture = true;
  s.ChartMaxPoints = 5000;
  s.ChartMaxPointsBeforeFirstAlarm = 3;
  s.ChartMaxPointsAfterLastAlarm = 4;
  s.ShowMsgNTDriver = false;
  s.ShowMsgPluginTestResult = false;
  s.CaptureInterval = -5;
  s.ChartInsertMarkerOnStartCapture = false;
  s.AlarmCounterResetOnStartCapture = false;
  core_.host.ActivePlugin.PluginFileName = "/opt/velnoris/Serlin.hwl";
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  const TAppSettings written = s;

  test_support::FakePlatform otherPlatform;
  // A second Core starts from defaults and has a point as separator where the writer had a comma,
  // so equal values can have come from the file alone and do not depend on the separator.
  Core other(otherPlatform, clock_, '.');
  ReadAppSettings(path, other.decimalSeparator, other.settings, other.host.ActivePlugin.PluginFileName);
  const TAppSettings& r = other.settings;
  EXPECT_EQ(r.MaxAnalogValues, written.MaxAnalogValues);
  EXPECT_EQ(r.MaxDigitalValues, written.MaxDigitalValues);
  EXPECT_EQ(r.PortLPTToUse, written.PortLPTToUse);
  EXPECT_EQ(r.PortCOMToUse, written.PortCOMToUse);
  EXPECT_EQ(r.PortJOYToUse, written.PortJOYToUse);
  EXPECT_EQ(r.ChartClearAtStartOfCapture, written.ChartClearAtStartOfCapture);
  EXPECT_EQ(r.ChartMaxPoints, written.ChartMaxPoints);
  EXPECT_EQ(r.ChartMaxPointsBeforeFirstAlarm, written.ChartMaxPointsBeforeFirstAlarm);
  EXPECT_EQ(r.ChartMaxPointsAfterLastAlarm, written.ChartMaxPointsAfterLastAlarm);
  EXPECT_EQ(r.ShowMsgNTDriver, written.ShowMsgNTDriver);
  EXPECT_EQ(r.ShowMsgPluginTestResult, written.ShowMsgPluginTestResult);
  EXPECT_EQ(r.CaptureInterval, written.CaptureInterval);
  EXPECT_EQ(r.ChartInsertMarkerOnStartCapture, written.ChartInsertMarkerOnStartCapture);
  EXPECT_EQ(r.AlarmCounterResetOnStartCapture, written.AlarmCounterResetOnStartCapture);
  EXPECT_EQ(other.host.ActivePlugin.PluginFileName, "/opt/velnoris/Serlin.hwl");
}

// The continuous log's section: absent from a file of default settings (the file of the other
// programs of this family stays as it was), written and read back once it is used.
TEST_F(AppSettingsTest, LoggingSectionIsWrittenOnceUsedAndReadsBack) {
  const std::string path = PathOf("velnoris.ini");
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_EQ(ReadBytes(path).find("[Logging]"), std::string::npos);

  TAppSettings& s = core_.settings;
  s.LogContinuous = true;
  s.LogFolder = "/var/tmp/journal/";
  // Upper case on purpose: the writer puts the word in lower case, so the file and the value read
  // back both say "hour".
  s.LogRollEvery = "HOUR";
  s.LogKeepDays = 7;
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_NE(ReadBytes(path).find("[Logging]\r\nContinuous=1\r\nFolder=/var/tmp/journal/\r\n"
                                 "RollEvery=hour\r\nKeepDays=7\r\n"),
            std::string::npos)
      << ReadBytes(path);
  TAppSettings r;
  std::string plugin;
  ReadAppSettings(path, '.', r, plugin);
  EXPECT_TRUE(r.LogContinuous);
  EXPECT_EQ(r.LogFolder, "/var/tmp/journal/");
  EXPECT_EQ(r.LogRollEvery, "hour");
  EXPECT_EQ(r.LogKeepDays, 7);

  // Back at the defaults, the section the file has is kept up to date, not dropped.
  s = TAppSettings{};
  // The same default settings produced no section in the first write of this test. What differs
  // now is that the file already has one, which must be updated or it would go on saying
  // Continuous=1.
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_NE(ReadBytes(path).find("Continuous=0\r\nFolder=\r\nRollEvery=day\r\nKeepDays=0\r\n"),
            std::string::npos);

  struct Case { const char* text; const char* roll; int32_t keep; };
  // Letter case is ignored, and an unknown or empty interval becomes "day". A negative or
  // unreadable number of days becomes 0.
  const Case cases[] = {{"RollEvery=Hour\r\nKeepDays=-3\r\n", "hour", 0},
                        {"RollEvery=week\r\nKeepDays=x\r\n", "day", 0},
                        {"RollEvery=\r\nKeepDays=30\r\n", "day", 30}};
  for (const Case& c : cases) {
    WriteBytes(path, std::string("[Logging]\r\n") + c.text);
    ReadAppSettings(path, '.', r, plugin);
    EXPECT_EQ(r.LogRollEvery, c.roll) << c.text;
    EXPECT_EQ(r.LogKeepDays, c.keep) << c.text;
    // None of the cases has a Continuous key, and r still holds true from the earlier read when
    // the loop starts, so the read must reset fields whose key is missing.
    EXPECT_FALSE(r.LogContinuous);
  }
}

// The publisher's section: absent while publishing was never set up, written and read back once
// it is, kept in a file that has it; the password itself is never a key.
TEST_F(AppSettingsTest, PublishSectionIsWrittenOnceUsedAndReadsBack) {
  const std::string path = PathOf("velnoris.ini");
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_EQ(ReadBytes(path).find("[Publish]"), std::string::npos);

  TAppSettings& s = core_.settings;
  s.PublishBroker = "mqtts://broker.example:8883";
  s.PublishTopic = "usine/hall2/poste7";
  s.PublishClientId = "poste7";
  s.PublishUsername = "poste7";
  s.PublishPasswordFile = "/etc/velnoris/mqtt.pass";
  s.PublishCaFile = "/etc/velnoris/ca.pem";
  s.PublishRecordFiles = true;
  s.PublishSampleEvery = 10;
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_NE(ReadBytes(path).find("[Publish]\r\nBroker=mqtts://broker.example:8883\r\n"
                                 "Topic=usine/hall2/poste7\r\nClientId=poste7\r\nUsername=poste7\r\n"
                                 "PasswordFile=/etc/velnoris/mqtt.pass\r\nCaFile=/etc/velnoris/ca.pem\r\n"
                                 "PublishRecordFiles=1\r\nSampleEvery=10\r\n"),
            std::string::npos)
      << ReadBytes(path);
  TAppSettings r;
  std::string plugin;
  ReadAppSettings(path, '.', r, plugin);
  // s refers to the core's own settings, so these comparisons have to come before s is reset
  // further down.
  EXPECT_EQ(r.PublishBroker, s.PublishBroker);
  EXPECT_EQ(r.PublishTopic, s.PublishTopic);
  EXPECT_EQ(r.PublishClientId, s.PublishClientId);
  EXPECT_EQ(r.PublishUsername, s.PublishUsername);
  EXPECT_EQ(r.PublishPasswordFile, s.PublishPasswordFile);
  EXPECT_EQ(r.PublishCaFile, s.PublishCaFile);
  EXPECT_TRUE(r.PublishRecordFiles);
  EXPECT_EQ(r.PublishSampleEvery, 10);
  // Some publishing fields are set at this point, so the section no longer counts as untouched.
  EXPECT_FALSE(PublishAtDefaults(r));

  // Turned off again (empty broker): the section stays, saying so.
  s = TAppSettings{};
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  // The search text joins the header and the empty key, so the old broker address cannot still be
  // on that line.
  EXPECT_NE(ReadBytes(path).find("[Publish]\r\nBroker=\r\n"), std::string::npos) << ReadBytes(path);

  struct Case { const char* text; int32_t every; bool files; };
  // The sample step is at least 1: 0, -4 and unreadable text all become 1, while 3 is kept. As
  // with other switches, 2 means on and "yes" falls back to the default, here off.
  const Case cases[] = {{"SampleEvery=0\r\n", 1, false},
                        {"SampleEvery=-4\r\nPublishRecordFiles=yes\r\n", 1, false},
                        {"SampleEvery=x\r\nPublishRecordFiles=2\r\n", 1, true},
                        {"SampleEvery=3\r\n", 3, false}};
  for (const Case& c : cases) {
    WriteBytes(path, std::string("[Publish]\r\n") + c.text);
    ReadAppSettings(path, '.', r, plugin);
    EXPECT_EQ(r.PublishSampleEvery, c.every) << c.text;
    EXPECT_EQ(r.PublishRecordFiles, c.files) << c.text;
    // r held a broker from the earlier read; a section without that key must clear it.
    EXPECT_EQ(r.PublishBroker, "") << c.text;
  }
}

TEST_F(AppSettingsTest, HandAddedSectionsAndKeysSurviveARun) {
  const std::string path = CopyFixture("settings_hand_edited.ini");
  // The expected text starts as the fixture's own bytes and is edited below, so hand-added lines,
  // their order and their spacing are compared too, not just the known keys.
  std::string expected = ReadBytes(path);
  ReadAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_EQ(ReadBytes(path), expected) << "reading changed the file";
  // 0x278 in the fixture: 2 * 256 + 7 * 16 + 8 = 632.
  EXPECT_EQ(core_.settings.PortLPTToUse, 632);
  EXPECT_EQ(core_.host.ActivePlugin.PluginFileName, "C:\\Acquisition\\Miravel.hwl");

  core_.settings.CaptureInterval = 250;
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  // Only the two values that changed differ: the hex port is written back in decimal.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"PortLPTToUse=0x278\r\n",
                                                                     "PortLPTToUse=632\r\n"},
                                 {"CaptureInterval=100\r\n", "CaptureInterval=250\r\n"}}) {
    const std::size_t at = expected.find(from);
    // Stops here if the fixture no longer has the line; replace() with npos as its position would
    // throw instead of naming the missing text.
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  }
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(AppSettingsTest, EmptyPluginPathIsWrittenAsKeyAndEqualsSign) {
  const std::string path = CopyFixture("settings_hand_edited.ini");
  ReadAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  core_.host.ActivePlugin.PluginFileName.clear();  // the plug-in record was reset
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  const std::string text = ReadBytes(path);
  // The line break in front and the next key behind show that the emptied key keeps its place and
  // that nothing of the old path is left after the equals sign.
  EXPECT_NE(text.find("\r\nPluginFileName=\r\nPortLPTToUse="), std::string::npos) << text;
}

// An editor that saves UTF-8 puts a byte-order mark before the first section.
TEST_F(AppSettingsTest, ByteOrderMarkBeforeTheFirstSectionHidesNothing) {
  const std::string path = CopyFixture("settings_byte_order_mark.ini");
  ReadAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_EQ(core_.host.ActivePlugin.PluginFileName, "/opt/velnoris/Miravel.hwl");
  EXPECT_EQ(core_.settings.PortCOMToUse, 760);
  EXPECT_EQ(core_.settings.ChartMaxPoints, 500);
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  const std::string text = ReadBytes(path);
  // rfind with position 0 tests for a prefix: the three bytes of the mark must still come first,
  // directly followed by the section.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF[HWInterface]\r\nPluginFileName=/opt/velnoris/Miravel.hwl\r\n", 0), 0u)
      << text;
  // The mark fills bytes 0 to 2 and the header begins at byte 3, so a search from 4 skips the
  // first header and finds only a repeated one.
  EXPECT_EQ(text.find("[HWInterface]", 4), std::string::npos) << "a second section was added";
  // Reads once more, because the rewritten file must still be understood with the mark in front.
  ReadAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_EQ(core_.host.ActivePlugin.PluginFileName, "/opt/velnoris/Miravel.hwl");
}

// A settings file that is no regular file or is too large is told once, gives the defaults,
// and the close leaves it as it is.
TEST_F(AppSettingsTest, RefusedFileGivesTheDefaultsAndIsNotWrittenAtClose) {
  const std::string fifo = PathOf("fifo.ini");
  // Opening a FIFO for reading normally blocks until a writer appears, which is why the read below
  // runs under a time limit.
  ASSERT_TRUE(test_support::MakeFifo(fifo));
  const std::string large = PathOf("large.ini");
  // 17 << 20 is 17825792 bytes, one MiB above the limit named in the message. Being sparse, the
  // file takes no disk blocks, which the check of st_blocks below relies on.
  ASSERT_TRUE(test_support::MakeSparseFile(large, 17 << 20));
  const std::string consequence =
      " Les r\xE9glages par d\xE9" "faut sont utilis\xE9s et le fichier ne sera pas modifi\xE9.";
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {fifo, "Le fichier " + fifo + " n'est pas un fichier ordinaire." + consequence},
      {large, "Le fichier " + large + " fait plus de 16 Mio." + consequence},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    platform_.messages.clear();
    // Neither this value nor the path below is a default, so the checks after the read prove that
    // a refusal resets the settings instead of leaving them as they were.
    core_.settings.CaptureInterval = 7;
    core_.host.ActivePlugin.PluginFileName = "stale";
    EXPECT_TRUE(test_support::ReturnsWithinASecond(
        [&] {
          ReadAppSettings(c.path, core_.decimalSeparator, core_.settings,
                          core_.host.ActivePlugin.PluginFileName);
        },
        fifo));
    EXPECT_EQ(core_.settings.FileRefusal, c.message);  // start-up shows it
    EXPECT_TRUE(core_.settings.FileRefused);
    ExpectDefaults(core_.settings);
    EXPECT_EQ(core_.host.ActivePlugin.PluginFileName, "");
    // Gives the close something new to save, as when a plug-in is chosen after start-up. The write
    // must still do nothing, and without an exception, so that closing is not disturbed.
    core_.host.ActivePlugin.PluginFileName = "/opt/velnoris/Miravel.hwl";
    EXPECT_NO_THROW(WriteAppSettings(c.path, core_.decimalSeparator, core_.settings,
                                     core_.host.ActivePlugin.PluginFileName));
  }
  struct stat info {};
  ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
  // A writer that replaced the path by renaming a new file over it would leave a regular file
  // here.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::stat(large.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 17 << 20);
  EXPECT_EQ(info.st_blocks, 0) << "written to";

  // A readable file later clears the flag, and the close writes again.
  const std::string path = PathOf("velnoris.ini");
  // Nothing exists at this path yet, and a missing file is no refusal. The read also empties the
  // plug-in path set in the loop, which is why the expected text below has none.
  ReadAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_FALSE(core_.settings.FileRefused);
  WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
  EXPECT_EQ(ReadBytes(path), DefaultSettingsText(""));
}

TEST_F(AppSettingsTest, FailedWriteRaisesTheErrorWithThePath) {
  // The folder is never created: the writer must report that, not create it.
  const std::string path = PathOf("missing_folder/velnoris.ini");
  try {
    WriteAppSettings(path, core_.decimalSeparator, core_.settings, core_.host.ActivePlugin.PluginFileName);
    // Reached when the write returns normally; without this line a silent failure to save would
    // pass the test.
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), "Impossible d'\xE9" "crire dans " + path + " : le dossier n'existe pas.");
  }
}

}  // namespace
}  // namespace velnoris
