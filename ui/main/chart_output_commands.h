#pragma once
// The chart's outputs bound to the main window's commands: printing and its set-up, the bitmap
// and metafile exports, and the two clipboard copies. Each draws the chart as the window shows
// it, through the view's one renderer.
namespace velnoris {

struct Core;
class TfmMain;

void BindChartOutputCommands(TfmMain& main, Core& core);

}  // namespace velnoris
