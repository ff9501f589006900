#include "engine/config_commands.h"

#include "common/errors.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "engine/channel_model.h"
#include "engine/core.h"
#include "engine/given_files.h"
#include "engine/plugin_activation.h"
#include "engine/series_plotting.h"
#include "engine/busy_indicator.h"
#include "files/input_config_file.h"
#include "host/plugin_files.h"

namespace velnoris {

namespace {

// The progress lines of a configuration's load and save, shown at once.
ConfigProgress ProgressOf(BusyIndicator& busy) {
  return [&busy](const std::string& firstLine, int percent) { busy.Progress(firstLine, percent); };
}

std::string DefaultCaption(int channel) {
  return channel < kFirstDigitalChannel ? StrPrintf("Entr\xE9" "e_A%d", channel + 1)
                                        : StrPrintf("Entr\xE9" "e_D%d", channel - 63);
}

// Only the file name counts, looked up in the program folder ignoring letter case, so that a
// file written on another system finds its plug-in here and a file naming a library in some
// other folder cannot make the program load it. No such file: the active plug-in stays.
void ActivateConfigPlugin(Core& core, const std::string& pluginFileName) {
  const std::string name = ExtractFileName(pluginFileName);
  if (name.empty()) return;
  const auto onDisk = FindFileIgnoringCase(core.paths.ProgramDir, name);
  // The file name alone: activation takes it from the program folder, and no folder name can
  // be mistaken for an interface-list entry ("... HWL - ...").
  if (onDisk) ActivatePlugin(core, *onDisk);
}

// The groups, and the inputs under the capacities now active; inactive inputs are disabled,
// named by default and keep their other fields.
void ApplyConfigContent(Core& core, const InputConfigContent& content) {
  ChannelTable& table = core.channels;
  const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);
  const double pluginFullScale = core.host.ActivePlugin.CANFullScale;
  table.Groups = content.Groups;
  for (int c = 0; c < kChannelCount; ++c) {
    const auto i = static_cast<std::size_t>(c);
    TInput& input = table.Inputs[i];
    input.InputEnabled = 0;
    input.Caption = DefaultCaption(c);
    if (!IsInputActive(c, ranges)) continue;
    const TInput& read = content.Inputs[i];
    input.Caption = read.Caption;
    input.InputEnabled = read.InputEnabled;
    input.DelayBeforeAlarm = read.DelayBeforeAlarm;
    input.CountBeforeAlarm = read.CountBeforeAlarm;
    input.ReservedFlag = 0;
    input.ActualValue = 0.0;
    input.StartAlarmEnabled = read.StartAlarmEnabled;
    input.EndAlarmEnabled = read.EndAlarmEnabled;
    input.CANFullScale = content.FullScaleMissing[i] ? pluginFullScale : read.CANFullScale;
    input.MinLimit = read.MinLimit;
    input.MaxLimit = read.MaxLimit;
    input.ActualState = read.ActualState;
    input.NominalStateIsOn = read.NominalStateIsOn;
    input.LineColor = read.LineColor;
  }
}

std::string ConfigQuestion(const Core& core) {
  const std::string& name = core.documents.ConfigFileName;
  std::string question = "La configuration actuelle des entr\xE9" "es a \xE9t\xE9 modifi\xE9" "e.\r\n"
                         "Voulez-vous sauvegarder les modifications";
  if (!name.empty() && FileExists(name)) question += " dans\r" + name;
  return question + " ?";
}

FileDialogRequest ConfigFileRequest(const Core& core) {
  FileDialogRequest request;
  request.filter = kConfigFileFilter;
  request.defaultExtension = "hwc";
  request.initialDir = DialogFolder(core.recentFiles, core.paths, GivenFileKind::Config);
  return request;
}

}  // namespace

void LoadInputConfig(Core& core, const std::string& path) {
  core.platform.ProcessEvents();
  BusyIndicator busy(core.platform, core.clock);
  // Read whole first: a file that cannot be read or holds a bad value changes nothing.
  const InputConfigContent content = ReadInputConfigFile(path, core.decimalSeparator, ProgressOf(busy));
  ActivateConfigPlugin(core, content.PluginFileName);
  ApplyConfigContent(core, content);
  core.documents.ConfigFileName = path;
  core.documents.ConfigModified = false;
}

void SaveInputConfig(Core& core, const std::string& path) {
  BusyIndicator busy(core.platform, core.clock);
  const ChannelTable& table = core.channels;
  InputConfigContent content;
  content.PluginFileName = core.host.ActivePlugin.PluginFileName;
  content.PortLPTToUse = core.settings.PortLPTToUse;
  content.PortCOMToUse = core.settings.PortCOMToUse;
  content.PortJOYToUse = core.settings.PortJOYToUse;
  content.Groups = table.Groups;
  content.Inputs = table.Inputs;
  const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);
  std::array<bool, kChannelCount> active{};
  for (int c = 0; c < kChannelCount; ++c) active[static_cast<std::size_t>(c)] = IsInputActive(c, ranges);
  // Throws before the file state changes; the file itself is replaced whole or not at all.
  WriteInputConfigFile(path, core.decimalSeparator, content, active, ProgressOf(busy));
  core.documents.ConfigFileName = path;
  core.documents.ConfigModified = false;
}

Answer AskSaveConfig(Core& core) {
  switch (core.platform.AskYesNoCancel(ConfigQuestion(core))) {
    case Answer::Yes:
      ActConfigSave(core);
      return Answer::Yes;
    case Answer::No:
      return Answer::No;
    case Answer::Cancel:
      break;
  }
  throw SilentAbort();
}

bool AskSaveConfigBeforeClose(Core& core) {
  try {
    AskSaveConfig(core);
    return true;
  } catch (const SilentAbort&) {
    return false;
  }
}

void ActConfigNew(Core& core) {
  if (core.documents.ConfigModified) AskSaveConfig(core);
  // The configuration fields as at start-up; the live ones (alarm latch, last values) stay.
  for (TInput& input : core.channels.Inputs) {
    TInput fresh;
    fresh.InAlarm = input.InAlarm;
    fresh.ActualValue = input.ActualValue;
    fresh.ActualState = input.ActualState;
    input = fresh;
  }
  ApplyChannelDefaults(core.channels, core.series, core.host.ActivePlugin, core.platform);
  ApplyPluginChannelDefaults(core.channels, core.series, core.host.ActivePlugin, core.platform);
  core.documents.ConfigFileName.clear();
  core.documents.ConfigModified = false;
  // Last, so that a plug-in whose labels fail leaves everything else done before its report.
  if (core.host.ActivePlugin.Loaded) {
    LoadInputLabels(core);  // rebuilds the series
  } else {
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  }
}

void OpenInputConfig(Core& core, const std::string& path) {
  LoadInputConfig(core, path);
  NoteFileUsed(core.recentFiles, path, GivenFileKind::Config);
  ClearAllSeries(core.series, core.channels, core.platform);
  ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  RepaintChart(core.platform);
  InsertStartMarker(core);
}

void ActConfigOpen(Core& core) {
  const auto files = core.platform.ChooseOpenFiles(ConfigFileRequest(core));
  if (files.empty()) return;
  OpenInputConfig(core, files.front());
}

void ActConfigSave(Core& core) {
  const std::string name = core.documents.ConfigFileName;
  if (!name.empty() && FileExists(name)) {
    SaveInputConfig(core, name);
  } else {
    ActConfigSaveAs(core);
  }
}

void ActConfigSaveAs(Core& core) {
  const auto file = core.platform.ChooseSaveFile(ConfigFileRequest(core));
  if (!file) return;
  SaveInputConfig(core, *file);
  NoteFileUsed(core.recentFiles, *file, GivenFileKind::Config);
}

}  // namespace velnoris
