#pragma once
// The one state object of the program: created once in main() (or by a test) and passed by
// reference. It holds what the running program shares: the channel table, the capture state, the
// documents, the program's paths, the settings, the plug-in host, the chart series, the zoom and
// the status-panel texts. It is also what the plug-in host sees of the program (HostEnvironment).
#include <string>
#include <string_view>

#include "series/chart_series.h"
#include "common/clock.h"
#include "common/platform_services.h"
#include "engine/capture_state.h"
#include "engine/channel_model.h"
#include "engine/chart_commands.h"
#include "engine/continuous_log.h"
#include "engine/documents.h"
#include "engine/program_paths.h"
#include "engine/publishing.h"
#include "engine/record_writer.h"
#include "engine/records_of_run.h"
#include "engine/status_panels.h"
#include "files/app_settings.h"
#include "files/recent_files.h"
#include "host/host_environment.h"
#include "host/plugin_types.h"

namespace velnoris {

// The window's title until a data file names it.
inline constexpr const char* kWindowCaptionBase = "Acquisition de donn\xE9" "es A / D";

struct Core final : HostEnvironment {
  Core(PlatformServices& platformServices, Clock& clockSource, char userDecimalSeparator)
      : platform(platformServices),
        clock(clockSource),
        decimalSeparator(userDecimalSeparator),
        statusPanels(platformServices) {}
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  PlatformServices& platform;
  Clock& clock;
  char decimalSeparator;  // the user's, read once at start-up

  ChannelTable channels;
  CaptureState capture;
  Documents documents;
  ProgramPaths paths;
  TAppSettings settings;
  PluginHost host;
  series::ChartSeries series;
  int CurrentZoom = kZoomDefault;  // the chart's zoom percentage, set by the zoom commands
  bool ZoomAndPanAllowed = true;   // the switch "Permettre Zoom et Déplacement"
  StatusPanels statusPanels;
  std::string windowCaption = kWindowCaptionBase;
  RecordWriter recordWriter;  // the automatic records on their way to the disk
  RecordsOfRun recordsOfRun;  // every record named in this run, and what became of it
  ContinuousLog continuousLog;  // every sample of a capture, when the settings ask for it
  RecentFiles recentFiles;    // the Fichier menu's recent files and the dialogs' folders
  Publishing publishing;      // to the MQTT broker of the settings; last, so it ends first

  const std::string& StatusPanelText(StatusPanel panel) const { return statusPanels.Text(panel); }

  // HostEnvironment
  const std::string& ProgramDir() const override { return paths.ProgramDir; }
  char DecimalSeparator() const override { return decimalSeparator; }
  PortChoice PortsToUse() const override {
    return {settings.PortLPTToUse, settings.PortCOMToUse, settings.PortJOYToUse};
  }
  PlatformServices& Platform() override { return platform; }
  void PluginRecordChanged() override;  // refreshes panels 1 and 2
};

}  // namespace velnoris
