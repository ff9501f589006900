#pragma once
// The one state object of the program: created once in main() (or by a test) and passed by
// reference. It holds what the running program shares: the channel table, the settings, the
// plug-in host, the chart series and the status-panel texts.
#include <array>
#include <string>

#include "chart/chart_series.h"
#include "common/clock.h"
#include "common/platform_services.h"
#include "engine/channel_model.h"
#include "files/app_settings.h"
#include "host/plugin_types.h"

namespace velnoris {

constexpr int kStatusPanelCount = 6;

struct Core {
  Core(PlatformServices& platformServices, Clock& clockSource, char userDecimalSeparator)
      : platform(platformServices), clock(clockSource), decimalSeparator(userDecimalSeparator) {}
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  PlatformServices& platform;
  Clock& clock;
  char decimalSeparator;  // the user's, read once at start-up

  ChannelModel channels;
  TAppSettings settings;
  PluginHost host;
  ChartSeries series;
  std::array<std::string, kStatusPanelCount> statusPanels{};
  std::string windowCaption = "Acquisition de donn\xE9" "es A / D";

  // Sets a status panel's text and tells the platform.
  void SetStatusPanel(int panel, const std::string& text) {
    statusPanels[static_cast<std::size_t>(panel)] = text;
    platform.StatusPanelChanged(panel, text);
  }
};

}  // namespace velnoris
