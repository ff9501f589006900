#pragma once
// The view's side of the zoom: the ranges it shows, the percentage the engine's zoom commands
// last gave it (its accessible description says it), whether the mouse may zoom and pan, and
// the anchor that moves a zoomed view with a capture. The zoom itself (its percentage, steps,
// switch and hints) is the engine's. No Qt here.
#include "engine/chart_follow.h"
#include "ui/chart/chart_view_state.h"

namespace velnoris::chart {

class ZoomState {
 public:
  int AppliedZoom() const { return appliedZoom_; }
  const ChartViewState& View() const { return view_; }
  ChartViewState& View() { return view_; }
  bool AllowZoom() const { return allowZoom_; }
  bool AllowPanning() const { return allowPanning_; }
  // The engine's switch "Permettre Zoom et Déplacement", for the mouse.
  void SetZoomAndPanAllowed(bool on) { allowZoom_ = allowPanning_ = on; }

  // Every axis back to its automatic range; the percentage is not changed.
  void CancelZoom() {
    view_.zoomed = false;
    anchored_ = false;
  }
  // The engine's percentage: the zoom cancelled, then `percent` of the automatic ranges shown
  // (at 100 % the axes stay automatic and follow the data). `percent` is kept as given.
  void ApplyZoom(int percent, const ChartRanges& automatic);
  // Shows fixed ranges (a mouse zoom or pan); the percentage is not changed.
  void ShowRanges(AxisRange x, AxisRange y);

  // A zoomed view during a capture keeps its time span and moves with the newest point: Anchor
  // places the shown window against the newest time now, Follow moves it on by as much as the
  // newest time got later since (engine/chart_follow). Both do nothing while not zoomed.
  void Anchor(double newest);
  bool Follow(double newest);

 private:
  int appliedZoom_ = kWholeRangePercent;
  ChartViewState view_;
  bool allowZoom_ = true;
  bool allowPanning_ = true;
  bool anchored_ = false;  // ShowRanges and CancelZoom drop the anchor
  double anchor_ = 0.0;
};

}  // namespace velnoris::chart
