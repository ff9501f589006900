#pragma once
// The table of the 128 inputs, the 8 groups, the automatic-record state and the engine-wide
// values. Channels 0-63 are analog, 64-127 digital; the number indexes Inputs and the series
// that draws the channel.
#include <array>
#include <cstdint>
#include <string>

#include "common/file_layout.h"
#include "files/input_record.h"  // TInput, TGroup and the channel numbering

namespace velnoris {

struct TAutoRecordToDisk {
  std::string FileName;      // last record file written
  std::string Unused;        // read by no operation
  uint8_t Active = 0;        // a record window is open
  int32_t Count = 0;         // ticks counted since the window opened
  int32_t SecondCount = 0;   // cleared with Count, read by no operation
};

struct ActiveRanges {
  int32_t analogFirst = -1, analogLast = 0, digitalFirst = -1, digitalLast = 0;
};

struct ChannelModel {
  std::array<TInput, kChannelCount> Inputs{};
  std::array<TInput, kChannelCount> InputsBackup{};
  TInput InputClipboard{};
  std::array<TGroup, kGroupCount> Groups{};
  TAutoRecordToDisk AutoRecordToDisk{};

  bool CaptureRunning = false;
  bool CaptureStopRequested = false;
  std::string CaptureFailure;  // why the running capture's read failed, told when it has ended
  int32_t AlarmTotal = 0;
  int32_t AlarmChanges = 0;
  double SampleTime = 0.0;

  std::string ConfigFileName;
  bool ConfigModified = false;
  std::string DataFileName;
  bool DataModified = false;

  // Where each file lives (see common/file_layout.h); the three below are taken from it.
  FileLayout Layout;
  // The folder of the plug-ins and the helper, ending with "/": the program's folder when
  // portable, the installed library folder otherwise; empty when that folder was refused.
  std::string ProgramDir;
  std::string SettingsFile;
  std::string RecordsDir;
};

struct Core;

ActiveRanges GetActiveRanges(uint8_t analogCapacity, uint8_t digitalCapacity);
ActiveRanges GetActiveRanges(const Core& core);  // from ActivePlugin's capacities
// Inline: the capture tick asks it for every channel, twice.
inline bool IsInputActive(int channel, const ActiveRanges& ranges) {
  if (channel >= 0 && channel < kFirstDigitalChannel)
    return ranges.analogFirst >= 0 && channel <= ranges.analogLast;
  if (channel >= kFirstDigitalChannel && channel < kChannelCount)
    return ranges.digitalFirst >= 0 && channel <= ranges.digitalLast;
  return false;
}
uint32_t DefaultLineColor(int channel);
void ApplyChannelDefaults(Core& core);
void ApplyPluginChannelDefaults(Core& core);
void BackupInputs(ChannelModel& model);
void RestoreInputs(ChannelModel& model);

}  // namespace velnoris
