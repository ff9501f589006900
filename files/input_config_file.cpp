#include "files/input_config_file.h"

#include <limits>

#include "common/errors.h"
#include "common/number_format.h"
#include "files/ini_profile_file.h"
#include "common/paths.h"

namespace velnoris {

namespace {

constexpr const char* kInterfaceSection = "HWInterface";
constexpr int32_t kSystemScrollBarColor = std::numeric_limits<int32_t>::min();  // 0x80000000

constexpr const char* kLoadingGroups = "Chargement des param\xE8tres des groupes...";
constexpr const char* kLoadingInputs = "Chargement des param\xE8tres des entr\xE9" "es...";
constexpr const char* kSavingGroups = "Sauvegarde des param\xE8tres des groupes...";
constexpr const char* kSavingInputs = "Sauvegarde des param\xE8tres des entr\xE9" "es...";

void Report(const ConfigProgress& progress, const char* firstLine, int position, int last) {
  if (progress) progress(firstLine, position * 100 / last);
}

// A value is one line without blanks around it, so a default of a lone line feed can come only
// from a missing key.
bool HasKey(const IniProfileFile& ini, const std::string& section, const char* key) {
  return ini.ReadString(section, key, "\n") != "\n";
}

uint8_t Flag(bool value) { return value ? 1 : 0; }

// The value (or the default text) under either separator; a text that is no number ends the
// read with the message naming it.
double ReadConfigFloat(const IniProfileFile& ini, const std::string& section, const char* key,
                       const char* defaultText, char decimalSeparator) {
  const std::string text = ini.ReadString(section, key, defaultText);
  const auto value = ParseFloat(NormalizeDecimalSeparator(text, decimalSeparator), decimalSeparator);
  if (!value) throw Error("'" + text + "' n'est pas une valeur en virgule flottante correcte");
  return *value;
}

void ReadInputSection(const IniProfileFile& ini, int channel, char decimalSeparator,
                      TInput& input, bool& fullScaleMissing) {
  const std::string section = InputSectionName(channel);
  input.Caption = ini.ReadString(section, "Caption", section);
  input.InputEnabled = Flag(ini.ReadBool(section, "InputEnabled", true));
  input.DelayBeforeAlarm = ini.ReadInteger(section, "DelayBeforeAlarm", 0);
  // Only the low 8 bits of the value count.
  input.CountBeforeAlarm = static_cast<uint8_t>(ini.ReadInteger(section, "CountBeforeAlarm", 0) & 0xFF);
  input.StartAlarmEnabled = Flag(ini.ReadBool(section, "StartAlarmEnabled", true));
  input.EndAlarmEnabled = Flag(ini.ReadBool(section, "EndAlarmEnabled", true));
  fullScaleMissing = !HasKey(ini, section, "CANFullScale");
  input.CANFullScale =
      fullScaleMissing ? 0.0 : ReadConfigFloat(ini, section, "CANFullScale", "0", decimalSeparator);
  input.MinLimit = ReadConfigFloat(ini, section, "MinLimit", "0.0", decimalSeparator);
  input.MaxLimit = ReadConfigFloat(ini, section, "MaxLimit", "0.0", decimalSeparator);
  input.ActualState = Flag(ini.ReadBool(section, "ActualState", true));
  input.NominalStateIsOn = Flag(ini.ReadBool(section, "NominalStateIsOn", true));
  input.LineColor = static_cast<uint32_t>(ini.ReadInteger(section, "LineColor", kSystemScrollBarColor));
}

void WriteInputSection(IniProfileFile& ini, int channel, const TInput& input) {
  const std::string section = InputSectionName(channel);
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
  return group < 4 ? StrPrintf("AGrp_%.2d", group) : StrPrintf("DGrp_%.2d", group - 4);
}

std::string InputSectionName(int channel) {
  return channel < kFirstDigitalChannel ? StrPrintf("AIn_%.3d", channel)
                                        : StrPrintf("DIn_%.3d", channel - kFirstDigitalChannel);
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
  // A section the file does not hold reads every key's default: read from an empty text, it
  // gives the same values without looking each key up among the file's sections.
  const IniProfileFile empty = IniProfileFile::FromText("", decimalSeparator);
  for (int c = 0; c < kChannelCount; ++c) {
    Report(progress, kLoadingInputs, c, kChannelCount - 1);
    const auto i = static_cast<std::size_t>(c);
    const IniProfileFile& from = ini.SectionExists(InputSectionName(c)) ? ini : empty;
    ReadInputSection(from, c, decimalSeparator, content.Inputs[i], content.FullScaleMissing[i]);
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
    if (written[i]) WriteInputSection(ini, c, content.Inputs[i]);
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
