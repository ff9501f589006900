#pragma once
// The application settings record, kept in the settings file beside the program.
#include <cstdint>
#include <string>

namespace velnoris {

struct TAppSettings {
  int32_t MaxAnalogValues = 64;
  int32_t MaxDigitalValues = 64;
  uint16_t PortLPTToUse = 888;
  uint16_t PortCOMToUse = 1016;
  uint16_t PortJOYToUse = 513;
  bool ChartClearAtStartOfCapture = false;
  int32_t ChartMaxPoints = 100;
  int32_t ChartMaxPointsBeforeFirstAlarm = 10;
  int32_t ChartMaxPointsAfterLastAlarm = 10;
  bool ShowMsgNTDriver = true;
  bool ShowMsgPluginTestResult = true;
  int32_t CaptureInterval = 100;
  bool ChartInsertMarkerOnStartCapture = true;
  bool AlarmCounterResetOnStartCapture = true;
  // No key: set when the file was refused at reading (not a regular file, too large). The
  // defaults are then in use and the file is never written over.
  bool FileRefused = false;
};

struct Core;

// Fills core.settings and core.host.ActivePlugin.PluginFileName; a missing file reads as empty.
// A refused file (see IniProfileFile) is told to the user and reads as empty.
void ReadAppSettings(Core& core, const std::string& path);
// Writes every key; throws Error("Impossible d'écrire dans <path>") when the file cannot be saved.
// Does nothing when the file was refused at reading.
void WriteAppSettings(Core& core, const std::string& path);

}  // namespace velnoris
