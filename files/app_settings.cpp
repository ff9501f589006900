/*
 * Moves the program's settings between a TAppSettings record and an INI file, with the plug-in
 * file name passed separately. Reading fills each missing key from a freshly built record and
 * corrects a few values, such as a negative KeepDays. A refused file sets FileRefused, which later
 * makes writing a no-op, so the same record must go from the read to the write. Writing leaves the
 * optional groups (plug-in isolation, logging, publishing) out of the file until they are used or
 * already there.
 */
#include "files/app_settings.h"

#include <cstdint>

#include "common/paths.h"
#include "files/ini_profile_file.h"

namespace velnoris {

namespace {

// Reading and writing share these section names; changing one makes the values in existing files
// read as missing, hence as defaults.
constexpr const char* kValues = "Values";
constexpr const char* kHWInterface = "HWInterface";
constexpr const char* kChart = "Chart";
constexpr const char* kUserMessages = "UserMessages";
constexpr const char* kCapture = "Capture";
constexpr const char* kLogging = "Logging";
constexpr const char* kPublish = "Publish";

// A port is the low 16 bits of the integer read: 66552 is 0x103F8, read as 0x3F8.
uint16_t ReadPort(const IniProfileFile& ini, const char* key, uint16_t defaultValue) {
  // The cast wraps modulo 65536, so a negative number also gives a port: -1 becomes 65535.
  return static_cast<uint16_t>(ini.ReadInteger(kHWInterface, key, defaultValue));
}

void ReadPublish(const IniProfileFile& ini, TAppSettings& s) {
  // The fallbacks come from a new record, not from s, so a value held before the read cannot
  // survive a missing key.
  const TAppSettings defaults;
  s.PublishBroker = ini.ReadString(kPublish, "Broker", defaults.PublishBroker);
  s.PublishTopic = ini.ReadString(kPublish, "Topic", defaults.PublishTopic);
  s.PublishClientId = ini.ReadString(kPublish, "ClientId", defaults.PublishClientId);
  s.PublishUsername = ini.ReadString(kPublish, "Username", defaults.PublishUsername);
  s.PublishPasswordFile = ini.ReadString(kPublish, "PasswordFile", defaults.PublishPasswordFile);
  s.PublishCaFile = ini.ReadString(kPublish, "CaFile", defaults.PublishCaFile);
  s.PublishRecordFiles = ini.ReadBool(kPublish, "PublishRecordFiles", defaults.PublishRecordFiles);
  s.PublishSampleEvery = ini.ReadInteger(kPublish, "SampleEvery", defaults.PublishSampleEvery);
  // No tick is "every 0th": anything below 1 publishes every tick.
  if (s.PublishSampleEvery < 1) s.PublishSampleEvery = 1;
}

void WritePublish(IniProfileFile& ini, const TAppSettings& s) {
  // ReadString gives back "\x01" when the key is missing, so Broker tells whether the file has
  // this group. Once it does, all eight keys are written even at their defaults; otherwise a
  // setting put back to its default would leave the old value in the file.
  if (PublishAtDefaults(s) && ini.ReadString(kPublish, "Broker", "\x01") == "\x01") return;
  ini.WriteString(kPublish, "Broker", s.PublishBroker);
  ini.WriteString(kPublish, "Topic", s.PublishTopic);
  ini.WriteString(kPublish, "ClientId", s.PublishClientId);
  ini.WriteString(kPublish, "Username", s.PublishUsername);
  ini.WriteString(kPublish, "PasswordFile", s.PublishPasswordFile);
  ini.WriteString(kPublish, "CaFile", s.PublishCaFile);
  ini.WriteBool(kPublish, "PublishRecordFiles", s.PublishRecordFiles);
  ini.WriteInteger(kPublish, "SampleEvery", s.PublishSampleEvery);
}

}  // namespace

// A new publishing setting must be compared here too: if it alone differed, WritePublish would
// take the group for unused and not save it in a file without a Broker key.
bool PublishAtDefaults(const TAppSettings& s) {
  const TAppSettings d;
  return s.PublishBroker == d.PublishBroker && s.PublishTopic == d.PublishTopic &&
         s.PublishClientId == d.PublishClientId && s.PublishUsername == d.PublishUsername &&
         s.PublishPasswordFile == d.PublishPasswordFile && s.PublishCaFile == d.PublishCaFile &&
         s.PublishRecordFiles == d.PublishRecordFiles && s.PublishSampleEvery == d.PublishSampleEvery;
}

std::string NormalRollEvery(std::string_view text) {
  // Every text but "hour" counts as "day", the empty one included: "HOUR" gives "hour", "week"
  // gives "day".
  return AsciiEqualIgnoreCase(text, "hour") ? "hour" : "day";
}

// Values are taken as read, without range checks; a missing or unparsable key gives the
// default of the record.
void ReadAppSettings(const std::string& path, char decimalSeparator, TAppSettings& settings,
                     std::string& pluginFileName) {
  const IniProfileFile ini(path, decimalSeparator);
  const TAppSettings defaults;
  TAppSettings& s = settings;
  s.FileRefusal = ini.Refusal();
  // The refusal text doubles as the flag: an empty text means the file was accepted.
  s.FileRefused = !s.FileRefusal.empty();
  if (s.FileRefused) {
    // The literal is split after \xE9 because f and a are hex digits: joined, they would be read
    // as part of the escape.
    s.FileRefusal += " Les r\xE9glages par d\xE9" "faut sont utilis\xE9s et le fichier ne sera pas modifi\xE9.";
  }
  s.MaxAnalogValues = ini.ReadInteger(kValues, "MaxAnalogValues", defaults.MaxAnalogValues);
  s.MaxDigitalValues = ini.ReadInteger(kValues, "MaxDigitalValues", defaults.MaxDigitalValues);
  // An empty name means no plug-in was saved; StartUpBeforeWindows puts the simulation plug-in in
  // its place on a first start only.
  pluginFileName = ini.ReadString(kHWInterface, "PluginFileName", "");
  s.PortLPTToUse = ReadPort(ini, "PortLPTToUse", defaults.PortLPTToUse);
  s.PortCOMToUse = ReadPort(ini, "PortCOMToUse", defaults.PortCOMToUse);
  s.PortJOYToUse = ReadPort(ini, "PortJOYToUse", defaults.PortJOYToUse);
  s.PluginIsolation = ini.ReadBool(kHWInterface, "PluginIsolation", defaults.PluginIsolation);
  s.ChartClearAtStartOfCapture =
      ini.ReadBool(kChart, "ChartClearAtStartOfCapture", defaults.ChartClearAtStartOfCapture);
  s.ChartMaxPoints = ini.ReadInteger(kChart, "ChartMaxPoints", defaults.ChartMaxPoints);
  s.ChartMaxPointsBeforeFirstAlarm = ini.ReadInteger(kChart, "ChartMaxPointsBeforeFirstAlarm",
                                                     defaults.ChartMaxPointsBeforeFirstAlarm);
  s.ChartMaxPointsAfterLastAlarm = ini.ReadInteger(kChart, "ChartMaxPointsAfterLastAlarm",
                                                   defaults.ChartMaxPointsAfterLastAlarm);
  s.ShowMsgNTDriver = ini.ReadBool(kUserMessages, "ShowMsgNTDriver", defaults.ShowMsgNTDriver);
  s.ShowMsgPluginTestResult =
      ini.ReadBool(kUserMessages, "ShowMsgPluginTestResult", defaults.ShowMsgPluginTestResult);
  s.CaptureInterval = ini.ReadInteger(kCapture, "CaptureInterval", defaults.CaptureInterval);
  s.ChartInsertMarkerOnStartCapture = ini.ReadBool(kCapture, "ChartInsertMarkerOnStartCapture",
                                                   defaults.ChartInsertMarkerOnStartCapture);
  s.AlarmCounterResetOnStartCapture = ini.ReadBool(kCapture, "AlarmCounterResetOnStartCapture",
                                                   defaults.AlarmCounterResetOnStartCapture);
  s.LogContinuous = ini.ReadBool(kLogging, "Continuous", defaults.LogContinuous);
  s.LogFolder = ini.ReadString(kLogging, "Folder", defaults.LogFolder);
  // Normalised on reading, so the rest of the program sees only "hour" or "day", whatever the file
  // says.
  s.LogRollEvery = NormalRollEvery(ini.ReadString(kLogging, "RollEvery", defaults.LogRollEvery));
  s.LogKeepDays = ini.ReadInteger(kLogging, "KeepDays", defaults.LogKeepDays);
  // Zero is kept as read; only a negative number of days falls back to the default.
  if (s.LogKeepDays < 0) s.LogKeepDays = defaults.LogKeepDays;
  ReadPublish(ini, s);
}

// The keys go in this order, which is also their order in a new file. The file is replaced
// once, at the end, so a failed write leaves the old file whole.
void WriteAppSettings(const std::string& path, char decimalSeparator, const TAppSettings& settings,
                      const std::string& pluginFileName) {
  const TAppSettings& s = settings;
  // Returns without an error, so changes made while the file is refused last only until the
  // program ends.
  if (s.FileRefused) return;
  // Opened on the existing file, because the tests below ask which optional keys it already has.
  IniProfileFile ini(path, decimalSeparator);
  ini.WriteInteger(kValues, "MaxAnalogValues", s.MaxAnalogValues);
  ini.WriteInteger(kValues, "MaxDigitalValues", s.MaxDigitalValues);
  ini.WriteString(kHWInterface, "PluginFileName", pluginFileName);
  // Ports go back as the 16 bits kept on reading: 66552 in the file becomes 1016 if the setting
  // was not changed.
  ini.WriteInteger(kHWInterface, "PortLPTToUse", s.PortLPTToUse);
  ini.WriteInteger(kHWInterface, "PortCOMToUse", s.PortCOMToUse);
  ini.WriteInteger(kHWInterface, "PortJOYToUse", s.PortJOYToUse);
  // Written once it differs from the default or the file has it, so that a settings file of the
  // other programs of this family keeps its keys.
  if (!s.PluginIsolation || ini.ReadString(kHWInterface, "PluginIsolation", "\x01") != "\x01")
    ini.WriteBool(kHWInterface, "PluginIsolation", s.PluginIsolation);
  ini.WriteBool(kChart, "ChartClearAtStartOfCapture", s.ChartClearAtStartOfCapture);
  ini.WriteInteger(kChart, "ChartMaxPoints", s.ChartMaxPoints);
  ini.WriteInteger(kChart, "ChartMaxPointsBeforeFirstAlarm", s.ChartMaxPointsBeforeFirstAlarm);
  ini.WriteInteger(kChart, "ChartMaxPointsAfterLastAlarm", s.ChartMaxPointsAfterLastAlarm);
  ini.WriteBool(kUserMessages, "ShowMsgNTDriver", s.ShowMsgNTDriver);
  ini.WriteBool(kUserMessages, "ShowMsgPluginTestResult", s.ShowMsgPluginTestResult);
  ini.WriteInteger(kCapture, "CaptureInterval", s.CaptureInterval);
  ini.WriteBool(kCapture, "AlarmCounterResetOnStartCapture", s.AlarmCounterResetOnStartCapture);
  ini.WriteBool(kCapture, "ChartInsertMarkerOnStartCapture", s.ChartInsertMarkerOnStartCapture);
  // As PluginIsolation: once the log settings differ from the defaults or the file has them.
  const TAppSettings defaults;
  // The roll period is normalised before it is compared, so a difference of case alone does not
  // count as a change.
  const bool logDefaults = s.LogContinuous == defaults.LogContinuous && s.LogFolder.empty() &&
                           NormalRollEvery(s.LogRollEvery) == defaults.LogRollEvery &&
                           s.LogKeepDays == defaults.LogKeepDays;
  // Continuous stands for the whole group: the four log keys are written together, so finding this
  // one means the others need refreshing too.
  if (!logDefaults || ini.ReadString(kLogging, "Continuous", "\x01") != "\x01") {
    ini.WriteBool(kLogging, "Continuous", s.LogContinuous);
    ini.WriteString(kLogging, "Folder", s.LogFolder);
    ini.WriteString(kLogging, "RollEvery", NormalRollEvery(s.LogRollEvery));
    ini.WriteInteger(kLogging, "KeepDays", s.LogKeepDays);
  }
  // As the log's: once used or in the file.
  WritePublish(ini, s);
  // Nothing is replaced on disk before this call. If it throws, RunClosingStep ends here and the
  // recent files are not written.
  ini.Save();
}

}  // namespace velnoris
