#pragma once
// The application settings record, kept in the settings file beside the program.
#include <cstdint>
#include <string>
#include <string_view>

namespace velnoris {

struct TAppSettings {
  int32_t MaxAnalogValues = 64;
  int32_t MaxDigitalValues = 64;
  uint16_t PortLPTToUse = 888;
  uint16_t PortCOMToUse = 1016;
  uint16_t PortJOYToUse = 513;
  // 1: every plug-in runs in a helper process of its own; 0: in the program, under the guard.
  bool PluginIsolation = true;
  bool ChartClearAtStartOfCapture = false;
  int32_t ChartMaxPoints = 100;
  int32_t ChartMaxPointsBeforeFirstAlarm = 10;
  int32_t ChartMaxPointsAfterLastAlarm = 10;
  bool ShowMsgNTDriver = true;
  bool ShowMsgPluginTestResult = true;
  int32_t CaptureInterval = 100;
  bool ChartInsertMarkerOnStartCapture = true;
  bool AlarmCounterResetOnStartCapture = true;
  // [Logging]: the continuous log of every sample (off by default).
  bool LogContinuous = false;
  std::string LogFolder;              // empty: a Logs/ folder beside the records folder
  std::string LogRollEvery = "day";   // "hour" or "day": when a new log file starts
  int32_t LogKeepDays = 0;            // log files older than this many days go; 0 keeps all
  // [Publish]: live samples, alarms and records sent to an MQTT broker (off by default). The
  // password is never here: only the file that holds it.
  std::string PublishBroker;        // "mqtt://host:port" or "mqtts://host:port"; empty: off
  std::string PublishTopic;         // the station's topic prefix; empty: "velnoris/<host name>"
  std::string PublishClientId;      // empty: made from the host name and the user
  std::string PublishUsername;      // empty: no login
  std::string PublishPasswordFile;  // the file whose first line is the password
  std::string PublishCaFile;        // the authority that signs the broker's certificate (mqtts)
  bool PublishRecordFiles = false;  // each record message carries the file itself
  int32_t PublishSampleEvery = 1;   // the samples of every n-th tick go out; 1: every tick
  // No key: set when the file was refused at reading (not a regular file, too large). The
  // defaults are then in use and the file is never written over.
  bool FileRefused = false;
  std::string FileRefusal;  // the user's message of that refusal
};

// Whether the [Publish] settings are all at their defaults (the section is then not written to
// a file that does not have it).
bool PublishAtDefaults(const TAppSettings& settings);

// "hour" for any spelling of it, "day" for anything else.
std::string NormalRollEvery(std::string_view text);

// Fills `settings` and the saved plug-in path; a missing file reads as empty. A refused file
// (see IniProfileFile) reads as empty and sets FileRefused and FileRefusal, for the caller to
// tell the user.
void ReadAppSettings(const std::string& path, char decimalSeparator, TAppSettings& settings,
                     std::string& pluginFileName);
// Writes every key; throws Error("Impossible d'écrire dans <path>") when the file cannot be saved.
// Does nothing when the file was refused at reading.
void WriteAppSettings(const std::string& path, char decimalSeparator, const TAppSettings& settings,
                      const std::string& pluginFileName);

}  // namespace velnoris
