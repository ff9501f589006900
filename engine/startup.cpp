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

void DeriveProgramPaths(ProgramPaths& paths, const FileLayout& layout) {
  paths.Layout = layout;
  paths.ProgramDir = layout.libraryDir;
  paths.SettingsFile = layout.settingsFile;
  paths.RecordsDir = layout.recordsDir;
}

namespace {

// The folders the program writes into, created when missing (each failure is reported and
// start-up goes on), and the plug-in folder refused when anybody could have put a library there.
void PrepareFolders(Core& core) {
  ProgramPaths& paths = core.paths;
  const auto tell = [&core](const std::string& text) { core.platform.ShowMessage(text); };
  if (paths.Layout.kind == FileLayoutKind::Installed && !DirectoryExists(paths.Layout.settingsDir))
    ForceFolderPath(paths.Layout.settingsDir, tell);
  if (!DirectoryExists(paths.RecordsDir)) ForceFolderPath(paths.RecordsDir, tell);
  if (const std::string reason = UntrustedLibraryFolderReason(paths.Layout); !reason.empty()) {
    tell(reason);
    paths.ProgramDir.clear();
  }
  // The plug-ins (and the helper that runs them) read the ports file the layout names.
  if (paths.Layout.kind == FileLayoutKind::Installed)
    ::setenv("VELNORIS_PORTS_FILE", paths.Layout.portsFile.c_str(), 0);
}

}  // namespace

// The mode of the plug-ins from the settings. Without the helper program beside the plug-ins,
// no plug-in could load: they run in the program then, and the user is told once. A refused
// plug-in folder loads nothing: there is no helper to look for.
void ApplyPluginIsolation(const TAppSettings& settings, const ProgramPaths& paths,
                          PlatformServices& platform) {
  bool isolated = settings.PluginIsolation;
  IsolationOptions options = CurrentIsolationOptions();
  options.helperProgram = paths.ProgramDir + "velnoris-hwl-host";
  SetIsolationOptions(options);
  if (isolated && !paths.ProgramDir.empty()) {
    const std::string& helper = options.helperProgram;
    if (::access(helper.c_str(), X_OK) != 0) {
      platform.ShowMessage("Le programme " + helper +
                           " est introuvable : les plugins fonctionnent dans le programme "
                           "lui-m\xEAme, sans isolation.");
      isolated = false;
    }
  }
  SetPluginIsolation(isolated);
}

void StartUpBeforeWindows(Core& core, const std::string& programFile) {
  ProgramPaths& paths = core.paths;
  DeriveProgramPaths(paths, ChooseFileLayout(CurrentLayoutInputs(programFile)));
  PrepareFolders(core);

  // Temporary files left by a write that a crash or a kill interrupted (their writer is gone).
  RemoveStaleTempFiles(paths.Layout.settingsDir);
  RemoveStaleTempFiles(paths.RecordsDir);

  core.documents.ConfigFileName.clear();
  core.documents.ConfigModified = false;

  const bool firstStart = !FileExists(paths.SettingsFile);
  ReadAppSettings(paths.SettingsFile, core.decimalSeparator, core.settings,
                  core.host.ActivePlugin.PluginFileName);
  // A first start captures at once: the simulation plug-in until the user chooses another.
  if (firstStart && core.host.ActivePlugin.PluginFileName.empty())
    core.host.ActivePlugin.PluginFileName = kFirstStartPlugin;
  if (core.settings.FileRefused) core.platform.ShowMessage(core.settings.FileRefusal);
  core.recentFiles = ReadRecentFiles(paths.SettingsFile, core.decimalSeparator);
  FillPortsAvailable(core.host);
  ApplyPluginIsolation(core.settings, core.paths, core.platform);

  ApplyChannelDefaults(core.channels, core.series, core.host.ActivePlugin, core.platform);
  ApplySeriesStyles(core.series, core.channels, core.platform);
  ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);

  UpdateInterfacePanels(core.statusPanels, core.host.ActivePlugin, core.PortsToUse());
  UpdateCaptureStatePanel(core.statusPanels, core.capture, core.continuousLog, core.publishing.note);
  UpdateAlarmPanel(core.statusPanels, core.capture);
  UpdateRecordPanel(core.statusPanels, core.capture);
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
  ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  // With the plug-in known, so that the first status names it.
  StartPublishing(core);
}

void RunStartUp(Core& core, const std::string& programFile) {
  StartUpBeforeWindows(core, programFile);
  StartUpPlugin(core);
}

void RunClosingStep(Core& core) {
  StopPublishing(core);  // "offline" first: the settings' write may fail and throw
  WriteAppSettings(core.paths.SettingsFile, core.decimalSeparator, core.settings,
                   core.host.ActivePlugin.PluginFileName);
  if (!core.settings.FileRefused)
    WriteRecentFiles(core.paths.SettingsFile, core.decimalSeparator, core.recentFiles);
}

}  // namespace velnoris
