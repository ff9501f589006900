#pragma once
// Input configuration files (.hwc): the plug-in in use, the ports it was written with, the eight
// group captions and, for each input, its caption, enabling, alarm parameters, limits, nominal
// state and colour, in INI sections:
//
//   [HWInterface]  PluginFileName, PortLPTToUse, PortCOMToUse, PortJOYToUse
//   [AGrp_00] ... [AGrp_03], [DGrp_00] ... [DGrp_03]  Caption
//   [AIn_000] ... [AIn_063], [DIn_000] ... [DIn_063]  Caption, InputEnabled, DelayBeforeAlarm,
//       CountBeforeAlarm, StartAlarmEnabled, EndAlarmEnabled, CANFullScale, MinLimit, MaxLimit,
//       NominalStateIsOn, LineColor (and ActualState, read when present, never written)
//
// Floats are written in general format with the user's decimal separator and read under either
// separator. The reader and the writer work on a plain record; which inputs a plug-in makes
// active, and what the program does with the record, is the engine's.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/input_record.h"

namespace velnoris {

struct InputConfigContent {
  std::string PluginFileName;  // as written: a full path, maybe of another system
  uint16_t PortLPTToUse = 888;  // written for the record; a load never applies them
  uint16_t PortCOMToUse = 1016;
  uint16_t PortJOYToUse = 513;
  std::array<TGroup, kGroupCount> Groups{};
  // Every input's section as read, missing keys (or sections) taking their defaults; the live
  // fields InAlarm and ActualValue and ReservedFlag are 0.
  std::array<TInput, kChannelCount> Inputs{};
  // Sections without a CANFullScale key: the reader leaves 0.0, the caller puts the active
  // plug-in's full scale there.
  std::array<bool, kChannelCount> FullScaleMissing{};
};

// "AGrp_00" ... "AGrp_03" for groups 0-3, "DGrp_00" ... "DGrp_03" for 4-7.
std::string GroupSectionName(int group);
// "AIn_000" ... "AIn_063" for channels 0-63, "DIn_000" ... "DIn_063" for 64-127.
std::string InputSectionName(int channel);

// Told at every group and input step: the progress window's first line and the share done.
using ConfigProgress = std::function<void(const std::string& firstLine, int percent)>;

// Reads the whole file. Throws Error("Impossible d'ouvrir le fichier <path>") when no file can
// be read at `path`, and Error("'<text>' n'est pas une valeur en virgule flottante correcte")
// for the first float value of any input section that does not parse: a failed read hands
// back nothing, so the caller's state is never half changed. Missing keys, and integers or
// Booleans that do not parse, take the defaults silently.
InputConfigContent ReadInputConfigFile(const std::string& path, char decimalSeparator,
                                       const ConfigProgress& progress = {});

// The same read of a file's text in memory (no progress: it is instant).
InputConfigContent ReadInputConfigText(std::string_view text, char decimalSeparator);

// Writes "HWInterface", the eight groups and the sections of the inputs marked in `written`
// into the file at `path`: a missing file is created; in an existing one, keys are updated in
// place and everything else (other sections, earlier inputs' sections, comments) stays.
// Throws Error("Impossible d'écrire dans <path>") when the file cannot be replaced, leaving it
// as it was.
void WriteInputConfigFile(const std::string& path, char decimalSeparator,
                          const InputConfigContent& content,
                          const std::array<bool, kChannelCount>& written,
                          const ConfigProgress& progress = {});
// The same writes into a file's text in memory: what the file would hold after the save.
std::string WriteInputConfigText(std::string_view existing, char decimalSeparator,
                                 const InputConfigContent& content,
                                 const std::array<bool, kChannelCount>& written);

}  // namespace velnoris
