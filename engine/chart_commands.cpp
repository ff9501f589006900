/*
 * Forwards the clear and re-initialise commands to the series code and keeps one zoom percentage
 * in Core, telling the platform of it after each step or reset.
 */
#include "engine/chart_commands.h"

#include "engine/core.h"
#include "engine/series_plotting.h"

namespace velnoris {

void ActChartClearAll(Core& core) { ClearAllSeries(core.series, core.channels, core.platform); }

void ActChartReinitSeries(Core& core) {
  ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
}

void ActChartZoomPlus(Core& core) {
  // The bound is tested before the step, so it holds because steps of 5 from 100 land on it
  // exactly: 795 becomes 800, then stays.
  if (core.CurrentZoom < kZoomMax) core.CurrentZoom += kZoomStep;
  core.platform.ChartZoomApplied(core.CurrentZoom);
}

void ActChartZoomMinus(Core& core) {
  if (core.CurrentZoom > kZoomMin) core.CurrentZoom -= kZoomStep;
  core.platform.ChartZoomApplied(core.CurrentZoom);
}

void ActChartZoomReset(Core& core) {
  core.CurrentZoom = kZoomDefault;
  core.platform.ChartZoomApplied(core.CurrentZoom);
}

bool ActChartToggleZoomSwitch(Core& core) {
  core.ZoomAndPanAllowed = !core.ZoomAndPanAllowed;
  if (!core.ZoomAndPanAllowed) ActChartZoomReset(core);
  return core.ZoomAndPanAllowed;
}

std::string ZoomHint(CommandId id, int percent) {
  std::string hint = CommandInfoOf(id).caption;
  // For any other command percent is ignored and the caption returned alone.
  if (id == CommandId::ChartZoomPlus || id == CommandId::ChartZoomMinus)
    hint += "\rActuellement: " + std::to_string(percent) + " %";
  return hint;
}

}  // namespace velnoris
