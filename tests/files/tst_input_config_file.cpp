// Input configuration files: the text a save writes, what a read makes of every key and of
// missing ones, numbers under either decimal separator, refused floats, saves over older files.
#include "files/input_config_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "ini_test_support.h"

namespace velnoris {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolderTest;
using testing_support::WriteBytes;

// Tail shared by the refused-float messages. The cases below store only the quoted text, so a full
// message reads like "'4,5x' n'est pas une valeur en virgule flottante correcte".
const std::string kFloatError = " n'est pas une valeur en virgule flottante correcte";

// Builds the channel mask that a save takes: true means the input's section is written. Indices
// run over both kinds, so 0 is AIn_000 and 64 is DIn_000. They must stay within 0..127, because
// operator[] does not check them.
std::array<bool, kChannelCount> Only(const std::vector<int>& channels) {
  std::array<bool, kChannelCount> written{};
  for (int c : channels) written[static_cast<std::size_t>(c)] = true;
  return written;
}

std::array<bool, kChannelCount> AllChannels() {
  std::array<bool, kChannelCount> written{};
  written.fill(true);
  return written;
}

// One analog input (index 0) and one digital input (index 64) carry values; the other 126 keep
// what TInput's own initialisation gives. The first test spells these values out as file text, and
// the save-over test searches for some of them, so a change here must be carried into both.
InputConfigContent ExampleContent() {
  InputConfigContent content;
  content.PluginFileName = "C:\\Acquisition\\_Simulation.hwl";
  const char* groups[kGroupCount] = {"Groupe_A1", "Groupe_A2", "Groupe_A3", "Groupe_A4",
                                     "Groupe_D1", "Groupe_D2", "Groupe_D3", "Groupe_D4"};
  for (int g = 0; g < kGroupCount; ++g) content.Groups[static_cast<std::size_t>(g)].Caption = groups[g];
  TInput& pressure = content.Inputs[0];
  pressure.Caption = "Pression cuve";
  pressure.InputEnabled = 1;
  pressure.CountBeforeAlarm = 3;
  pressure.StartAlarmEnabled = 1;
  pressure.CANFullScale = 5.0;
  pressure.MinLimit = 0.25;
  pressure.MaxLimit = 4.5;
  pressure.NominalStateIsOn = 1;
  pressure.LineColor = 65280;
  TInput& door = content.Inputs[64];
  // The literal is split after \xE9 because a hex escape takes every hex digit that follows.
  // Unsplit, the letter e would become part of the escape.
  door.Caption = "Porte ferm\xE9" "e";
  door.InputEnabled = 1;
  door.StartAlarmEnabled = 1;
  door.EndAlarmEnabled = 1;
  door.LineColor = 255;
  door.ActualState = 1;  // live: never written
  return content;
}

// Fixture whose helpers share one path, so each Read or ReadError replaces the file left by the
// previous one. A test can therefore read many texts in a loop.
class InputConfigFile : public TempFolderTest {
 protected:
  std::string Path() const { return PathOf("essai.hwc"); }
  InputConfigContent Read(const std::string& text, char separator = '.') {
    WriteBytes(Path(), text);
    return ReadInputConfigFile(Path(), separator);
  }
  // The message of the error a read of `text` ends with; empty when it reads.
  std::string ReadError(const std::string& text) {
    // Reads with a comma as the given separator. Only Error is caught: another exception type
    // escapes and fails the test instead of passing for a message.
    WriteBytes(Path(), text);
    try {
      ReadInputConfigFile(Path(), ',');
    } catch (const Error& e) {
      return e.Text();
    }
    return "";
  }
};

TEST_F(InputConfigFile, ASaveWritesEverySectionAndKeyInOrder) {
  // The mask limits the input sections only. All eight group sections are expected although just
  // channels 0 and 64 are named.
  WriteInputConfigFile(Path(), ',', ExampleContent(), Only({0, 64}));
  std::string expected =
      "[HWInterface]\r\nPluginFileName=C:\\Acquisition\\_Simulation.hwl\r\nPortLPTToUse=888\r\n"
      "PortCOMToUse=1016\r\nPortJOYToUse=513\r\n";
  // Section numbers start at 0 while the example captions start at 1, so g = 0 under "A" gives
  // [AGrp_00] with Caption=Groupe_A1.
  for (const char* kind : {"A", "D"}) {
    for (int g = 0; g < 4; ++g) {
      expected += std::string("[") + kind + "Grp_0" + std::to_string(g) + "]\r\nCaption=Groupe_" +
                  kind + std::to_string(g + 1) + "\r\n";
    }
  }
  // The comma passed to the save shows in MinLimit=0,25, while a whole number such as 5.0 is
  // written as plain 5. Channel 64 appears as [DIn_000], its number being the index less 64.
  expected +=
      "[AIn_000]\r\nCaption=Pression cuve\r\nInputEnabled=1\r\nDelayBeforeAlarm=0\r\n"
      "CountBeforeAlarm=3\r\nStartAlarmEnabled=1\r\nEndAlarmEnabled=0\r\nCANFullScale=5\r\n"
      "MinLimit=0,25\r\nMaxLimit=4,5\r\nNominalStateIsOn=1\r\nLineColor=65280\r\n"
      "[DIn_000]\r\nCaption=Porte ferm\xE9" "e\r\nInputEnabled=1\r\nDelayBeforeAlarm=0\r\n"
      "CountBeforeAlarm=0\r\nStartAlarmEnabled=1\r\nEndAlarmEnabled=1\r\nCANFullScale=0\r\n"
      "MinLimit=0\r\nMaxLimit=0\r\nNominalStateIsOn=0\r\nLineColor=255\r\n";
  EXPECT_EQ(ReadBytes(Path()), expected);
}

TEST_F(InputConfigFile, RoundTripUnderBothSeparators) {
  InputConfigContent written;
  written.PluginFileName = "/opt/velnoris/Miravel.hwl";
  for (int g = 0; g < kGroupCount; ++g) written.Groups[static_cast<std::size_t>(g)].Caption = "Groupe " + std::to_string(g);
  // Exact equality is asked after the round trip, so the written text must carry enough digits to
  // give back the same double, for tiny, huge and negative values too.
  const double floats[] = {0.0, 0.1, -2.5, 1e-7, 123456.789, 5.0, 1e20, -0.000123};
  for (int c = 0; c < kChannelCount; ++c) {
    TInput& input = written.Inputs[static_cast<std::size_t>(c)];
    // The caption itself contains an equals sign, so the reader must split a line at the first one
    // only.
    input.Caption = "Entr\xE9" "e " + std::to_string(c) + " = x";
    input.InputEnabled = static_cast<uint8_t>(c % 2);
    // Runs from -64000 for channel 0 to 63000 for channel 127, so both signs are covered.
    input.DelayBeforeAlarm = (c - 64) * 1000;
    input.CountBeforeAlarm = static_cast<uint8_t>(c * 2);
    input.StartAlarmEnabled = static_cast<uint8_t>(c % 3 == 0);
    input.EndAlarmEnabled = static_cast<uint8_t>(c % 5 != 0);
    input.CANFullScale = floats[c % 8];
    // The offsets 3 and 5 give the three floats of a channel different values: channel 0 gets 0.0,
    // 1e-7 and 5.0. Keys swapped in the writer or reader would show.
    input.MinLimit = floats[(c + 3) % 8];
    input.MaxLimit = floats[(c + 5) % 8];
    input.NominalStateIsOn = static_cast<uint8_t>(c % 7 == 0);
    // Channel 3 alone sets the top bit, which a signed 32-bit conversion could lose. The largest
    // other value, for channel 127, is 0x7FFF7D.
    input.LineColor = c == 3 ? 0x80000005u : static_cast<uint32_t>(c) * 0x010203u;
    input.ActualState = 1;  // what a read gives when the file has no ActualState
  }
  for (char separator : {',', '.'}) {
    SCOPED_TRACE(separator);
    // Without this the second pass would update the keys of the first pass's file instead of
    // creating one. On the first pass there is nothing to remove, which is not an error.
    std::filesystem::remove(Path());
    WriteInputConfigFile(Path(), separator, written, AllChannels());
    // Reads with the opposite separator to the one used for writing, so a file moved between two
    // settings must give the same numbers.
    const InputConfigContent read = ReadInputConfigFile(Path(), separator == ',' ? '.' : ',');
    EXPECT_EQ(read.PluginFileName, written.PluginFileName);
    EXPECT_EQ(read.Groups, written.Groups);
    for (int c = 0; c < kChannelCount; ++c) {
      const auto i = static_cast<std::size_t>(c);
      EXPECT_EQ(read.Inputs[i], written.Inputs[i]) << c;
      // Channel 0 is written with a full scale of 0.0, which must still count as present: the flag
      // tells of an absent key, not of a zero.
      EXPECT_FALSE(read.FullScaleMissing[i]) << c;
    }
    EXPECT_EQ(ReadBytes(Path()).find("ActualState"), std::string::npos);
  }
}

TEST_F(InputConfigFile, MissingKeysAndSectionsTakeTheirDefaults) {
  const InputConfigContent read = Read(
      "[AGrp_01]\n"
      "[DGrp_02]\nCaption=Portes\n"
      "[AIn_007]\n"
      "[AIn_008]\nInputEnabled=0\nCountBeforeAlarm=300\nLineColor=0x0000FF00\nDelayBeforeAlarm=abc\n"
      "StartAlarmEnabled=oui\nCANFullScale=10\nActualState=0\n");
  EXPECT_EQ(read.PluginFileName, "");
  EXPECT_EQ(read.Groups[1].Caption, "AGrp_01");  // the section without its key
  EXPECT_EQ(read.Groups[3].Caption, "AGrp_03");  // no section at all
  // Digital groups follow the four analog ones, so DGrp_02 is index 4 + 2 = 6.
  EXPECT_EQ(read.Groups[6].Caption, "Portes");
  EXPECT_EQ(read.PortLPTToUse, 888);

  // A section without keys, and one that is not in the file, read alike.
  for (int c : {7, 9, 127}) {
    const TInput& input = read.Inputs[static_cast<std::size_t>(c)];
    EXPECT_EQ(input.Caption, InputSectionName(c)) << c;
    EXPECT_EQ(input.InputEnabled, 1) << c;
    EXPECT_EQ(input.DelayBeforeAlarm, 0) << c;
    EXPECT_EQ(input.CountBeforeAlarm, 0) << c;
    EXPECT_EQ(input.StartAlarmEnabled, 1) << c;
    EXPECT_EQ(input.EndAlarmEnabled, 1) << c;
    // An absent full scale is flagged instead of being checked against a default value as the
    // other keys are.
    EXPECT_TRUE(read.FullScaleMissing[static_cast<std::size_t>(c)]) << c;
    EXPECT_EQ(input.MinLimit, 0.0) << c;
    EXPECT_EQ(input.MaxLimit, 0.0) << c;
    EXPECT_EQ(input.NominalStateIsOn, 1) << c;
    EXPECT_EQ(input.ActualState, 1) << c;
    EXPECT_EQ(input.LineColor, 0x80000000u) << c;
  }
  const TInput& eight = read.Inputs[8];
  EXPECT_EQ(eight.Caption, "AIn_008");  // the section's name, not the input's default caption
  EXPECT_EQ(eight.InputEnabled, 0);
  EXPECT_EQ(eight.CountBeforeAlarm, 44);  // the low 8 bits of 300
  // A colour is accepted in hexadecimal as well as in the decimal form that a save writes;
  // 0x0000FF00 is 65280.
  EXPECT_EQ(eight.LineColor, 0x0000FF00u);
  // Text that is no integer falls back to the default, here abc to 0 and below oui to 1. A float
  // in the same state ends the read instead.
  EXPECT_EQ(eight.DelayBeforeAlarm, 0);
  EXPECT_EQ(eight.StartAlarmEnabled, 1);
  EXPECT_FALSE(read.FullScaleMissing[8]);
  EXPECT_EQ(eight.CANFullScale, 10.0);
  EXPECT_EQ(eight.ActualState, 0);  // read, though never written
  EXPECT_EQ(read.Inputs[64].Caption, "DIn_000");
}

TEST_F(InputConfigFile, NumbersReadUnderEitherSeparator) {
  // Each spelling is 0.5, which binary holds exactly, so plain equality is enough. Spaces around
  // the number, a plus sign and a trailing zero must not matter.
  for (const char* text : {"0,5", "0.5", "  0,5 ", "+0.50"}) {
    for (char separator : {',', '.'}) {
      const InputConfigContent read =
          Read(std::string("[AIn_000]\nMinLimit=") + text + "\nMaxLimit=" + text + "\nCANFullScale=" + text + "\n",
               separator);
      EXPECT_EQ(read.Inputs[0].MinLimit, 0.5) << text << " " << separator;
      EXPECT_EQ(read.Inputs[0].MaxLimit, 0.5) << text << " " << separator;
      EXPECT_EQ(read.Inputs[0].CANFullScale, 0.5) << text << " " << separator;
    }
  }
}

TEST_F(InputConfigFile, AFloatThatDoesNotParseEndsTheReadNamingItsText) {
  struct Case { const char* text; const char* error; };
  const std::vector<Case> cases = {
      // An empty value is a text that is no number, for every float key alike: an empty
      // full scale is not a missing one.
      {"[AIn_000]\nMinLimit=\n", "''"},
      {"[AIn_000]\nMaxLimit=\n", "''"},
      {"[AIn_000]\nCANFullScale=\n", "''"},
      {"[AIn_000]\nCANFullScale=  \n", "''"},
      {"[AIn_000]\nMaxLimit=4,5x\n", "'4,5x'"},
      {"[AIn_000]\nCANFullScale=cinq\n", "'cinq'"},
      {"[AIn_000]\nMinLimit=1,000,5\n", "'1,000,5'"},
      {"[AIn_000]\nMinLimit=inf\n", "'inf'"},
      // Under a plug-in of few inputs this section would not be applied: the file is refused
      // all the same, before anything of it is used.
      {"[DIn_063]\nMaxLimit=1e\n", "'1e'"},
      // The first one in reading order: inputs ascending, then CANFullScale, MinLimit, MaxLimit.
      {"[AIn_001]\nMinLimit=b\n[AIn_000]\nMaxLimit=a\nMinLimit=0\n", "'a'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.text), c.error + kFloatError) << c.text;
  // The float is valid: comma, sign and exponent together. The unreadable delay and colour must
  // not end the read, hence the empty message.
  EXPECT_EQ(ReadError("[AIn_000]\nMinLimit=-1,5E3\nDelayBeforeAlarm=x\nLineColor=rouge\n"), "");
}

TEST_F(InputConfigFile, AFileThatCannotBeReadIsAnError) {
  // On Linux a directory can be opened for reading and fails only when read, so a check of the
  // open alone would not catch this case.
  std::filesystem::create_directory(PathOf("folder.hwc"));
  for (const std::string& path : {PathOf("missing.hwc"), PathOf("folder.hwc"), PathOf("none/a.hwc")}) {
    try {
      ReadInputConfigFile(path, '.');
      ADD_FAILURE() << path;
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), "Impossible d'ouvrir le fichier " + path);
    }
  }
  WriteBytes(Path(), "");  // an empty file is a configuration of defaults
  EXPECT_EQ(ReadInputConfigFile(Path(), '.').Inputs[5].Caption, "AIn_005");
}

TEST_F(InputConfigFile, ASaveOverAnOlderFileUpdatesKeysInPlaceAndKeepsTheRest) {
  InputConfigContent content = ExampleContent();
  WriteInputConfigFile(Path(), '.', content, AllChannels());
  // Hand edits: a comment, a key of our own, an ActualState, an unknown section.
  std::string text = ReadBytes(Path());
  text.insert(0, "; Atelier 3\r\n");
  text += "[Notes]\r\nAuteur=moi\r\n";
  // ExampleContent leaves channel 11 untouched, so its section starts with an empty caption. The
  // assertion below guards the replace, which would throw on a position of npos.
  const std::string eleven = "[AIn_011]\r\nCaption=\r\n";
  ASSERT_NE(text.find(eleven), std::string::npos);
  text.replace(text.find(eleven), eleven.size(), "[AIn_011]\r\nCaption=Vanne\r\nActualState=0\r\nVu=1\r\n");
  WriteBytes(Path(), text);
  // Runs from AIn_011 to the end of the file, so it covers the remaining inputs, every digital
  // section and the added [Notes].
  const std::string tail = text.substr(text.find("[AIn_011]"));

  // An 11-input plug-in saves its inputs only: AIn_011 onwards stay as they were.
  content.Inputs[0].MinLimit = 1.5;
  content.Groups[2].Caption = "Cuves";
  WriteInputConfigFile(Path(), '.', content, Only({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Two values changed in place; every other byte as it was.
  std::string expected = text;
  // The counts are the lengths of the searched texts, 13 and 17 characters. Each replacement is
  // shorter, so the second position is searched afresh.
  expected.replace(expected.find("MinLimit=0.25"), 13, "MinLimit=1.5");
  expected.replace(expected.find("Caption=Groupe_A3"), 17, "Caption=Cuves");
  const std::string saved = ReadBytes(Path());
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(saved.substr(saved.find("[AIn_011]")), tail);

  const InputConfigContent read = ReadInputConfigFile(Path(), '.');
  EXPECT_EQ(read.Inputs[11].Caption, "Vanne");
  EXPECT_EQ(read.Inputs[11].ActualState, 0);
}

// Holds the file-size limit of the process low while it lives; writes beyond it fail with
// EFBIG, also for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // The signal is ignored before the limit is lowered, since the default action of SIGXFSZ ends
    // the process. Ignored, an oversized write returns EFBIG instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved_;
    // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise the
    // soft one again without privileges.
    low.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &low);
  }
  // Undoes the constructor in reverse: the limit goes back up before the old handler returns, so
  // no write meets the low limit with the default action in force.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  // A copy would restore the limit and handler a second time, possibly while the original still
  // needs them low.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(InputConfigFile, AFailedSaveLeavesTheOldFileWhole) {
  const std::string before = "[HWInterface]\r\nPluginFileName=old.hwl\r\n; keep me\r\n";
  WriteBytes(Path(), before);
  {
    // The limit covers every file the process writes, so the inner block ends it before the checks
    // that follow.
    const FileSizeLimit limit(200);  // far below a save of 128 inputs
    try {
      WriteInputConfigFile(Path(), '.', ExampleContent(), AllChannels());
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), "Impossible d'\xE9" "crire dans " + Path() + " : le fichier d\xE9passe la taille permise.");
    }
  }
  EXPECT_EQ(ReadBytes(Path()), before);
  // Lists the whole folder: anything besides the original file would be a leftover of the failed
  // save.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"essai.hwc"}) << "temporary file left behind";
}

TEST_F(InputConfigFile, ProgressGoesThroughTheGroupsThenTheInputs) {
  std::vector<std::pair<std::string, int>> steps;
  const ConfigProgress record = [&](const std::string& line, int percent) { steps.emplace_back(line, percent); };
  WriteInputConfigFile(Path(), '.', ExampleContent(), Only({0}), record);
  ReadInputConfigFile(Path(), '.', record);
  // 2 x (8 + 128) = 272 steps, although the mask names one input: skipped channels still report
  // progress. This is an assertion because the checks below index into the list.
  ASSERT_EQ(steps.size(), 2u * (kGroupCount + kChannelCount));
  const std::string groups = " des param\xE8tres des groupes...";
  const std::string inputs = " des param\xE8tres des entr\xE9" "es...";
  const std::vector<std::pair<std::string, int>> marks = {
      {"Sauvegarde" + groups, 0}, {"Sauvegarde" + groups, 100}, {"Sauvegarde" + inputs, 0},
      {"Sauvegarde" + inputs, 100}, {"Chargement" + groups, 0}, {"Chargement" + groups, 100},
      {"Chargement" + inputs, 0}, {"Chargement" + inputs, 100}};
  // First and last step of each phase: saved groups 0..7, saved inputs 8..135, loaded groups
  // 136..143, loaded inputs 144..271.
  const std::size_t at[] = {0, 7, 8, 135, 136, 143, 144, 271};
  for (std::size_t k = 0; k < marks.size(); ++k) EXPECT_EQ(steps[at[k]], marks[k]) << at[k];
  // Channel 64 out of 0..127: 64 x 100 / 127 is 50.39, reported as 50.
  EXPECT_EQ(steps[8 + 64].second, 50);
}

}  // namespace
}  // namespace velnoris
