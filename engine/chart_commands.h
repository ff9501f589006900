#pragma once
// The chart commands of the main window: clearing, re-initialising, the zoom steps and the zoom
// switch. The zoom is the engine's alone (Core::CurrentZoom, Core::ZoomAndPanAllowed, the
// bounds and the hints below); the view shows the percentage the platform is told of
// (ChartZoomApplied) and keeps nothing else of it.
#include <string>

#include "engine/command_table.h"

namespace velnoris {

struct Core;

constexpr int kZoomDefault = 100;
constexpr int kZoomStep = 5;
constexpr int kZoomMin = 10;
constexpr int kZoomMax = 800;

void ActChartClearAll(Core& core);
void ActChartReinitSeries(Core& core);
// CurrentZoom one step up (at most 800) or down (at least 10), then applied, also when the
// bound kept it where it was.
void ActChartZoomPlus(Core& core);
void ActChartZoomMinus(Core& core);
// Any zoom of the view cancelled, CurrentZoom back to 100.
void ActChartZoomReset(Core& core);
// The switch "Permettre Zoom et Déplacement": inverts ZoomAndPanAllowed; switched off, the
// zoom is reset. Returns the new state, which the zoom actions and the view's mouse zoom and
// panning follow.
bool ActChartToggleZoomSwitch(Core& core);
// The hint of a zoom command: the caption, then for the two steps a lone CR and
// "Actuellement: <percent> %".
std::string ZoomHint(CommandId id, int percent);

}  // namespace velnoris
