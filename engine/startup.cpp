#include "engine/startup.h"

#include "common/errors.h"
#include "common/paths.h"
#include "common/stale_temp_files.h"
#include "engine/alarm_detection.h"
#include "engine/auto_record.h"
#include "engine/capture_loop.h"
#include "engine/core.h"
#include "engine/plugin_activation.h"
#include "engine/series_plotting.h"
#include "files/app_settings.h"
#include "files/recent_files.h"
#include "host/plugin_registry.h"
#include "host/plugin_isolation.h"
#include "host/ports.h"
#include <unistd.h>

namespace velnoris {

void DeriveProgramPaths(ChannelModel& model, const FileLayout& layout) {
  model.Layout = layout;
  model.ProgramDir = layout.libraryDir;
  model.SettingsFile = layout.settingsFile;
  model.RecordsDir = layout.recordsDir;
}

namespace {

// The folders the program writes into, created when missing (each failure is reported and
// start-up goes on), and the plug-in folder refused when anybody could have put a library there.
void PrepareFolders(Core& core) {
  ChannelModel& model = core.channels;
  const auto tell = [&core](const std::string& text) { core.platform.ShowMessage(text); };
  if (model.Layout.kind == FileLayoutKind::Installed && !DirectoryExists(model.Layout.settingsDir))
    ForceFolderPath(model.Layout.settingsDir, tell);
  if (!DirectoryExists(model.RecordsDir)) ForceFolderPath(model.RecordsDir, tell);
  if (const std::string reason = UntrustedLibraryFolderReason(model.Layout); !reason.empty()) {
    tell(reason);
    model.ProgramDir.clear();
  }
  // The plug-ins (and the helper that runs them) read the ports file the layout names.
  if (model.Layout.kind == FileLayoutKind::Installed)
    ::setenv("VELNORIS_PORTS_FILE", model.Layout.portsFile.c_str(), 0);
}

}  // namespace

// The mode of the plug-ins from the settings. Without the helper program beside the plug-ins,
// no plug-in could load: they run in the program then, and the user is told once. A refused
// plug-in folder loads nothing: there is no helper to look for.
void ApplyPluginIsolation(Core& core) {
  bool isolated = core.settings.PluginIsolation;
  IsolationOptions options = CurrentIsolationOptions();
  options.helperProgram = core.channels.ProgramDir + "velnoris-hwl-host";
  SetIsolationOptions(options);
  if (isolated && !core.channels.ProgramDir.empty()) {
    const std::string& helper = options.helperProgram;
    if (::access(helper.c_str(), X_OK) != 0) {
      core.platform.ShowMessage("Le programme " + helper +
                                " est introuvable : les plugins fonctionnent dans le programme "
                                "lui-m\xEAme, sans isolation.");
      isolated = false;
    }
  }
  SetPluginIsolation(isolated);
}

void StartUpBeforeWindows(Core& core, const std::string& programFile) {
  ChannelModel& model = core.channels;
  DeriveProgramPaths(model, ChooseFileLayout(CurrentLayoutInputs(programFile)));
  PrepareFolders(core);

  // Temporary files left by a write that a crash or a kill interrupted (their writer is gone).
  RemoveStaleTempFiles(model.Layout.settingsDir);
  RemoveStaleTempFiles(model.RecordsDir);

  model.ConfigFileName.clear();
  model.ConfigModified = false;

  const bool firstStart = !FileExists(model.SettingsFile);
  ReadAppSettings(model.SettingsFile, core.decimalSeparator, core.settings,
                  core.host.ActivePlugin.PluginFileName);
  // A first start captures at once: the simulation plug-in until the user chooses another.
  if (firstStart && core.host.ActivePlugin.PluginFileName.empty())
    core.host.ActivePlugin.PluginFileName = kFirstStartPlugin;
  if (core.settings.FileRefused) core.platform.ShowMessage(core.settings.FileRefusal);
  core.recentFiles = ReadRecentFiles(model.SettingsFile, core.decimalSeparator);
  FillPortsAvailable(core.host);
  ApplyPluginIsolation(core);

  ApplyChannelDefaults(core);
  ApplySeriesStyles(core);
  ReinitSeries(core);

  UpdateInterfacePanels(core);
  UpdateCaptureStatePanel(core);
  UpdateAlarmPanel(core);
  UpdateRecordPanel(core);
  core.platform.ActionStatesChanged(false);
}

void StartUpPlugin(Core& core) {
  // The scan resets the plug-in record, the saved name with it: keep a copy.
  const std::string saved = core.host.ActivePlugin.PluginFileName;
  ScanPlugins(core.host, core);
  try {
    ActivatePlugin(core, saved);
  } catch (const SilentAbort&) {
    // Its message has been shown; the program starts without a plug-in.
  } catch (const Error& error) {
    core.platform.ShowErrorBox(error.Text());
  }
  ReinitSeries(core);
  // With the plug-in known, so that the first status names it.
  StartPublishing(core);
}

void RunStartUp(Core& core, const std::string& programFile) {
  StartUpBeforeWindows(core, programFile);
  StartUpPlugin(core);
}

void RunClosingStep(Core& core) {
  StopPublishing(core);  // "offline" first: the settings' write may fail and throw
  WriteAppSettings(core.channels.SettingsFile, core.decimalSeparator, core.settings,
                   core.host.ActivePlugin.PluginFileName);
  if (!core.settings.FileRefused)
    WriteRecentFiles(core.channels.SettingsFile, core.decimalSeparator, core.recentFiles);
}

}  // namespace velnoris
