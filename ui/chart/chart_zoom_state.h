#pragma once
// The zoom commands and the zoom switch over the view state: the percentage they last applied,
// whether the mouse may zoom and pan, and the hints the two stepping commands show. No Qt here.
#include <string>

#include "engine/chart_follow.h"
#include "ui/chart/chart_view_state.h"

namespace velnoris::chart {

class ZoomState {
 public:
  int CurrentZoom() const { return currentZoom_; }
  const ChartViewState& View() const { return view_; }
  ChartViewState& View() { return view_; }
  bool AllowZoom() const { return allowZoom_; }
  bool AllowPanning() const { return allowPanning_; }
  void SetAllowZoom(bool on) { allowZoom_ = on; }
  void SetAllowPanning(bool on) { allowPanning_ = on; }
  // cp1252 hints of the two stepping commands, as the last ApplyZoom left them.
  const std::string& ZoomInHintText() const { return zoomInHint_; }
  const std::string& ZoomOutHintText() const { return zoomOutHint_; }

  // Every axis back to its automatic range; the percentage is not changed.
  void CancelZoom() {
    view_.zoomed = false;
    anchored_ = false;
  }
  // With rezoom: cancel the zoom, then show `percent` of the automatic ranges (at 100 % the axes
  // stay automatic and follow the data). `percent` becomes the current zoom, and both hints are
  // rebuilt from it.
  void ApplyZoom(int percent, bool rezoom, const ChartRanges& automatic);
  void ZoomIn(const ChartRanges& automatic);
  void ZoomOut(const ChartRanges& automatic);
  void ZoomReset();
  // Shows fixed ranges (a mouse zoom or pan); the percentage is not changed.
  void ShowRanges(AxisRange x, AxisRange y);

  // A zoomed view during a capture keeps its time span and moves with the newest point: Anchor
  // places the shown window against the newest time now, Follow moves it on by as much as the
  // newest time got later since (engine/chart_follow). Both do nothing while not zoomed.
  void Anchor(double newest);
  bool Follow(double newest);

  // "Permettre Zoom et Déplacement": mouse zoom and pan follow the tick; unticking resets the
  // zoom to 100 %. The three zoom commands are enabled exactly when ZoomSwitch() is true.
  void SetZoomSwitch(bool ticked);
  bool ZoomSwitch() const { return zoomSwitch_; }

 private:
  int currentZoom_ = kZoomDefault;
  ChartViewState view_;
  bool allowZoom_ = true;
  bool allowPanning_ = true;
  bool zoomSwitch_ = true;
  bool anchored_ = false;  // ShowRanges and CancelZoom drop the anchor
  double anchor_ = 0.0;
  std::string zoomInHint_ = ZoomInHint(kZoomDefault);
  std::string zoomOutHint_ = ZoomOutHint(kZoomDefault);
};

}  // namespace velnoris::chart
