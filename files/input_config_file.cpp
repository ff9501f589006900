#include "files/input_config_file.h"

#include <limits>

#include "common/errors.h"
#include "common/number_format.h"
#include "files/ini_profile_file.h"
#include "common/paths.h"

namespace velnoris {

namespace {

constexpr const char* kInterfaceSection = "HWInterface";
// The smallest int32_t has the bit pattern 0x80000000, so this default fits the signed ReadInteger
// and becomes the system colour when cast to uint32_t.
constexpr int32_t kSystemScrollBarColor = std::numeric_limits<int32_t>::min();  // 0x80000000

constexpr const char* kLoadingGroups = "Chargement des param\xE8tres des groupes...";
// Split before "es" because "e" is a hexadecimal digit and would extend the \xE9 escape; the "t"
// after \xE8 is not one.
constexpr const char* kLoadingInputs = "Chargement des param\xE8tres des entr\xE9" "es...";
constexpr const char* kSavingGroups = "Sauvegarde des param\xE8tres des groupes...";
constexpr const char* kSavingInputs = "Sauvegarde des param\xE8tres des entr\xE9" "es...";

// The callers pass the count minus one as `last`, so the final step reports exactly 100: input 64
// gives 6400 / 127 = 50, input 127 gives 100. `last` must not be zero. An empty callback is
// skipped, since calling an empty std::function throws.
void Report(const ConfigProgress& progress, const char* firstLine, int position, int last) {
  if (progress) progress(firstLine, position * 100 / last);
}

// The record holds Booleans as bytes, and this keeps them to 0 or 1 whatever non-zero integer the
// file had.
uint8_t Flag(bool value) { return value ? 1 : 0; }

// The text under either separator; a text that is no number ends the read with the message
// naming it.
double ConfigFloat(const std::string& text, char decimalSeparator) {
  const auto value = ParseFloat(NormalizeDecimalSeparator(text, decimalSeparator), decimalSeparator);
  if (!value) throw Error("'" + text + "' n'est pas une valeur en virgule flottante correcte");
  return *value;
}

double ReadConfigFloat(const IniProfileFile& ini, const std::string& section, const char* key,
                       const char* defaultText, char decimalSeparator) {
  return ConfigFloat(ini.ReadString(section, key, defaultText), decimalSeparator);
}

void ReadInputSection(const IniProfileFile& ini, const std::string& section, char decimalSeparator,
                      TInput& input, bool& fullScaleMissing) {
  input.Caption = ini.ReadString(section, "Caption", section);
  input.InputEnabled = Flag(ini.ReadBool(section, "InputEnabled", true));
  input.DelayBeforeAlarm = ini.ReadInteger(section, "DelayBeforeAlarm", 0);
  // Only the low 8 bits of the value count.
  input.CountBeforeAlarm = static_cast<uint8_t>(ini.ReadInteger(section, "CountBeforeAlarm", 0) & 0xFF);
  input.StartAlarmEnabled = Flag(ini.ReadBool(section, "StartAlarmEnabled", true));
  input.EndAlarmEnabled = Flag(ini.ReadBool(section, "EndAlarmEnabled", true));
  // A value is one line without blanks around it, so a default of a lone line feed can come
  // only from a missing key.
  const std::string fullScale = ini.ReadString(section, "CANFullScale", "\n");
  fullScaleMissing = fullScale == "\n";
  input.CANFullScale = fullScaleMissing ? 0.0 : ConfigFloat(fullScale, decimalSeparator);
  input.MinLimit = ReadConfigFloat(ini, section, "MinLimit", "0.0", decimalSeparator);
  input.MaxLimit = ReadConfigFloat(ini, section, "MaxLimit", "0.0", decimalSeparator);
  input.ActualState = Flag(ini.ReadBool(section, "ActualState", true));
  input.NominalStateIsOn = Flag(ini.ReadBool(section, "NominalStateIsOn", true));
  input.LineColor = static_cast<uint32_t>(ini.ReadInteger(section, "LineColor", kSystemScrollBarColor));
}

void WriteInputSection(IniProfileFile& ini, const std::string& section, const TInput& input) {
  ini.WriteString(section, "Caption", input.Caption);
  ini.WriteBool(section, "InputEnabled", input.InputEnabled != 0);
  ini.WriteInteger(section, "DelayBeforeAlarm", input.DelayBeforeAlarm);
  ini.WriteInteger(section, "CountBeforeAlarm", input.CountBeforeAlarm);
  ini.WriteBool(section, "StartAlarmEnabled", input.StartAlarmEnabled != 0);
  ini.WriteBool(section, "EndAlarmEnabled", input.EndAlarmEnabled != 0);
  ini.WriteFloat(section, "CANFullScale", input.CANFullScale);
  ini.WriteFloat(section, "MinLimit", input.MinLimit);
  ini.WriteFloat(section, "MaxLimit", input.MaxLimit);
  ini.WriteBool(section, "NominalStateIsOn", input.NominalStateIsOn != 0);
  // Signed decimal: a system colour 0x80000000 is written -2147483648.
  ini.WriteInteger(section, "LineColor", static_cast<int32_t>(input.LineColor));
}

}  // namespace

std::string GroupSectionName(int group) {
  // Digital groups restart at zero: group 5 gives DGrp_01.
  return group < 4 ? StrPrintf("AGrp_%.2d", group) : StrPrintf("DGrp_%.2d", group - 4);
}

std::string InputSectionName(int channel) {
  // Named for every key of every input read or written: built by hand, not formatted.
  const bool analog = channel < kFirstDigitalChannel;
  const int n = analog ? channel : channel - kFirstDigitalChannel;
  std::string name = analog ? "AIn_000" : "DIn_000";
  name[4] = static_cast<char>('0' + n / 100 % 10);
  name[5] = static_cast<char>('0' + n / 10 % 10);
  name[6] = static_cast<char>('0' + n % 10);
  return name;
}

namespace {

InputConfigContent ReadInputConfig(const IniProfileFile& ini, char decimalSeparator,
                                   const ConfigProgress& progress) {
  InputConfigContent content;
  content.PluginFileName = ini.ReadString(kInterfaceSection, "PluginFileName", "");
  content.PortLPTToUse = static_cast<uint16_t>(ini.ReadInteger(kInterfaceSection, "PortLPTToUse", 888));
  content.PortCOMToUse = static_cast<uint16_t>(ini.ReadInteger(kInterfaceSection, "PortCOMToUse", 1016));
  content.PortJOYToUse = static_cast<uint16_t>(ini.ReadInteger(kInterfaceSection, "PortJOYToUse", 513));

  for (int g = 0; g < kGroupCount; ++g) {
    Report(progress, kLoadingGroups, g, kGroupCount - 1);
    const std::string section = GroupSectionName(g);
    content.Groups[static_cast<std::size_t>(g)].Caption = ini.ReadString(section, "Caption", section);
  }
  // A section the file does not hold reads every key's default: read once from an empty text,
  // they are the same for every input but the caption, its section's name.
  const IniProfileFile empty = IniProfileFile::FromText("", decimalSeparator);
  TInput absent;
  bool absentFullScaleMissing = false;
  ReadInputSection(empty, "", decimalSeparator, absent, absentFullScaleMissing);
  for (int c = 0; c < kChannelCount; ++c) {
    Report(progress, kLoadingInputs, c, kChannelCount - 1);
    const auto i = static_cast<std::size_t>(c);
    std::string section = InputSectionName(c);
    if (ini.SectionExists(section)) {
      ReadInputSection(ini, section, decimalSeparator, content.Inputs[i], content.FullScaleMissing[i]);
    } else {
      content.Inputs[i] = absent;
      content.Inputs[i].Caption = std::move(section);
      content.FullScaleMissing[i] = absentFullScaleMissing;
    }
  }
  return content;
}

void WriteInputConfig(IniProfileFile& ini, const InputConfigContent& content,
                      const std::array<bool, kChannelCount>& written, const ConfigProgress& progress) {
  ini.WriteString(kInterfaceSection, "PluginFileName", content.PluginFileName);
  ini.WriteInteger(kInterfaceSection, "PortLPTToUse", content.PortLPTToUse);
  ini.WriteInteger(kInterfaceSection, "PortCOMToUse", content.PortCOMToUse);
  ini.WriteInteger(kInterfaceSection, "PortJOYToUse", content.PortJOYToUse);

  for (int g = 0; g < kGroupCount; ++g) {
    Report(progress, kSavingGroups, g, kGroupCount - 1);
    ini.WriteString(GroupSectionName(g), "Caption", content.Groups[static_cast<std::size_t>(g)].Caption);
  }
  for (int c = 0; c < kChannelCount; ++c) {
    Report(progress, kSavingInputs, c, kChannelCount - 1);
    const auto i = static_cast<std::size_t>(c);
    if (written[i]) WriteInputSection(ini, InputSectionName(c), content.Inputs[i]);
  }
}

}  // namespace

InputConfigContent ReadInputConfigFile(const std::string& path, char decimalSeparator,
                                       const ConfigProgress& progress) {
  const IniProfileFile ini(path, decimalSeparator);
  if (!ini.FileExisted() || ini.ReadFailed()) throw Error("Impossible d'ouvrir le fichier " + PathForText(path));
  return ReadInputConfig(ini, decimalSeparator, progress);
}

InputConfigContent ReadInputConfigText(std::string_view text, char decimalSeparator) {
  return ReadInputConfig(IniProfileFile::FromText(text, decimalSeparator), decimalSeparator, {});
}

std::string WriteInputConfigText(std::string_view existing, char decimalSeparator,
                                 const InputConfigContent& content,
                                 const std::array<bool, kChannelCount>& written) {
  IniProfileFile ini = IniProfileFile::FromText(existing, decimalSeparator);
  WriteInputConfig(ini, content, written, {});
  return ini.Text();
}

void WriteInputConfigFile(const std::string& path, char decimalSeparator,
                          const InputConfigContent& content,
                          const std::array<bool, kChannelCount>& written,
                          const ConfigProgress& progress) {
  // The existing file is read first, so that the writes below update it key by key.
  IniProfileFile ini(path, decimalSeparator);
  WriteInputConfig(ini, content, written, progress);
  // All of the save reaches the disk at once or not at all: when the file cannot be replaced,
  // the one on disk stays whole as it was, without any of these keys.
  ini.Save();
}

}  // namespace velnoris
