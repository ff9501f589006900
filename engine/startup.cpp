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
#include "host/plugin_registry.h"
#include "host/plugin_isolation.h"
#include "host/ports.h"
#include <unistd.h>

namespace velnoris {

void DeriveProgramPaths(ChannelModel& model, const std::string& programFile) {
  model.ProgramDir = ExtractFilePath(programFile);
  if (model.ProgramDir.empty()) model.ProgramDir = "./";
  // A Linux program file has no extension to replace: "velnoris" gives "velnoris.ini".
  model.SettingsFile = programFile + ".ini";
  model.RecordsDir = model.ProgramDir + "Records/";
}

// The mode of the plug-ins from the settings. Without the helper program beside the program,
// no plug-in could load: they run in the program then, and the user is told once.
void ApplyPluginIsolation(Core& core) {
  bool isolated = core.settings.PluginIsolation;
  IsolationOptions options = CurrentIsolationOptions();
  options.helperProgram = core.channels.ProgramDir + "velnoris-hwl-host";
  SetIsolationOptions(options);
  if (isolated) {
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
  DeriveProgramPaths(model, programFile);
  if (!DirectoryExists(model.RecordsDir)) {
    // Reports its own failure; start-up goes on either way.
    ForceFolderPath(model.RecordsDir, [&core](const std::string& text) { core.platform.ShowMessage(text); });
  }

  // Temporary files left by a write that a crash or a kill interrupted (their writer is gone).
  RemoveStaleTempFiles(model.ProgramDir);
  RemoveStaleTempFiles(model.RecordsDir);

  model.ConfigFileName.clear();
  model.ConfigModified = false;

  ReadAppSettings(model.SettingsFile, core.decimalSeparator, core.settings,
                  core.host.ActivePlugin.PluginFileName);
  if (core.settings.FileRefused) core.platform.ShowMessage(core.settings.FileRefusal);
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
}

void RunStartUp(Core& core, const std::string& programFile) {
  StartUpBeforeWindows(core, programFile);
  StartUpPlugin(core);
}

void RunClosingStep(Core& core) {
  WriteAppSettings(core.channels.SettingsFile, core.decimalSeparator, core.settings,
                   core.host.ActivePlugin.PluginFileName);
}

}  // namespace velnoris
