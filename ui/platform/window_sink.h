#pragma once
// What the platform services ask of the main window: the core keeps the texts and states, the
// window shows them.
#include <QString>

namespace velnoris {

class WindowSink {
 public:
  virtual ~WindowSink() = default;
  // Panel 0 to 5 of the status bar.
  virtual void StatusPanelChanged(int panel, const QString& text) = 0;
  virtual void CaptionChanged(const QString& caption) = 0;
  // The enabling rule of the commands for this state.
  virtual void ActionStatesChanged(bool captureRunning) = 0;
  virtual void RepaintChart() = 0;
  // A zoom command: the view cancels any mouse zoom, shows `percent`, and the hints follow.
  virtual void ChartZoomApplied(int percent) = 0;
  // The latest plug-in message that came during a capture (shown in no box).
  virtual void PluginMessageNoted(const QString& text) { (void)text; }
};

}  // namespace velnoris
