#pragma once
// The chart widget of the main window: draws the series store through RenderChart, repaints at
// most once per screen frame when the store changed, shows the zoom the engine gives it, and
// carries mouse zoom (left-button rectangle, wheel, a drag on the time axis) and pan (right
// button, Shift+wheel) while the engine's switch allows them, the cursor under the mouse, and
// the legend click.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "series/chart_series.h"
#include "common/clock.h"
#include "ui/chart/chart_frame.h"
#include "ui/chart/frame_pacer.h"
#include "ui/chart/chart_zoom_state.h"
#include "ui/chart/cursor_overlay.h"
#include "ui/chart/time_grid.h"

namespace velnoris::chart {

class ChartView : public QWidget {
  Q_OBJECT

 public:
  // The store must outlive the view; it is read in place at every paint.
  explicit ChartView(const velnoris::series::ChartSeries& series, QWidget* parent = nullptr);

  // A repaint request (from the core's RepaintChart, a zoom, the mouse): only marks the chart
  // dirty; the next screen frame repaints. Changes of the store's revision are picked up the
  // same way, at the next frame while changes keep coming, within a quarter of a second once
  // the chart has been idle.
  void RequestRepaint();
  // What the frame timer does: asks for a paint when the chart is dirty or the store changed
  // and the pacing allows one (see FramePacer), and sets the timer for the next frame.
  void RepaintIfChanged();
  // The time source of the pacing (tests give a fake one); it must outlive the view.
  void UseClock(const velnoris::Clock& clock) {
    clock_ = &clock;
    pacer_ = FramePacer(pacer_.FrameMs());  // its times were of the other clock
  }

  // The zoom the engine's commands apply (engine/chart_commands): any zoom cancelled, then
  // `percent` of the automatic ranges shown. The view keeps the percentage only to say it in
  // its accessible description.
  void ApplyZoom(int percent);
  int AppliedZoom() const { return zoom_.AppliedZoom(); }
  // The engine's switch "Permettre Zoom et Déplacement": whether the mouse may zoom and pan.
  // Switched off, a mouse zoom or pan under way ends.
  void SetZoomAndPanAllowed(bool on);
  bool AllowZoom() const { return zoom_.AllowZoom(); }
  bool AllowPanning() const { return zoom_.AllowPanning(); }

  // Called with the channel of the legend entry clicked (-1 for the legend's free space).
  using LegendClickHandler = std::function<void(int channel)>;
  void SetLegendClickHandler(LegendClickHandler handler) { legendClick_ = std::move(handler); }

  // While this answers true (a capture runs), a zoomed view keeps its span and moves with the
  // newest point at every paint.
  void SetFollowsCapture(std::function<bool()> follows) { followsCapture_ = std::move(follows); }

  // The mouse over the plot, as the last paint maps it: the time and the stored value under it.
  struct Cursor {
    bool inPlot = false;
    QPoint at;  // in the view's pixels
    int x = 0;
    double time = 0.0;
    double value = 0.0;
  };
  const Cursor& CursorState() const { return cursor_; }
  // The trace drawn wider under the cursor (-1: none) and the lane whose scale the value axis
  // shows; what the window found for the last cursorChanged.
  void SetCursorHighlight(int channel, LaneScale lane);
  int HighlightedChannel() const { return highlight_; }
  LaneScale ShownLaneScale() const { return cursor_.inPlot ? laneScale_ : LaneScale{}; }

  const ChartViewState& ViewState() const { return zoom_.View(); }
  // The layout of the last paint (mouse mapping, tests).
  const ChartFrame& LastFrame() const { return frame_; }
  // The chart as this view shows it, drawn into any painter (printing, export, copy).
  void Render(QPainter& painter, const QRect& target) const;
  // Paints that moved what was drawn and drew only the new parts, and paints of everything
  // (tests, benchmarks).
  int MovedPaints() const { return movedPaints_; }
  int WholePaints() const { return wholePaints_; }

 signals:
  // A frame's paint was just asked for: what else the window shows of the same moment (the
  // status panels) is best changed now, so that it is drawn and sent to the screen with it.
  void frameDue();
  // The mouse moved over the plot or left it, or the chart moved under a still mouse.
  void cursorChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  enum class Drag { None, Zoom, Pan, Legend, TimeAxis };
  void FinishZoomDrag(QPoint end);
  void FinishTimeAxisDrag(QPoint end);
  bool InTimeAxis(QPoint p) const;
  // The view's ranges now: fixed when zoomed, otherwise those of the last paint.
  AxisRange ShownTime() const;
  AxisRange ShownValues() const;
  void ShowRangesFollowing(AxisRange x, AxisRange y);  // a mouse zoom, anchored at the newest
  void AnchorAtNewest();
  void FollowCapture();
  bool WheelOverPlot(QWheelEvent* event);
  void UpdateCursor(QPoint p);
  void DrawOverlay(QPainter& painter);
  void UpdateDescription();
  // What the next paint shows: the zoom's view, or while a capture runs unzoomed, the time laid
  // on whole columns.
  ChartViewState ViewToShow();
  // Moves what the last paint drew by whole columns and asks for the new parts only, when only
  // that changed; false: the whole chart is to be painted.
  bool TryMove();
  // After a paint of everything into the window's store: what a move may start from.
  void NoteMovable(bool direct, const ChartViewState& shown);
  void FinishPaint(uint32_t start);
  void NoteMoved();  // after a paint of the moved parts

  const velnoris::series::ChartSeries& series_;
  ZoomState zoom_;
  ChartFrame frame_;
  QImage canvas_;  // for devices other than the backing store (same size again: no allocation)
  void ScheduleFrame(uint32_t waitMs);
  QTimer frameTimer_;  // single shot, set for the next moment the chart needs looking at
  const velnoris::Clock* clock_;
  FramePacer pacer_;
  bool dirty_ = true;
  bool paintAsked_ = false;  // update() called, its paint not run yet
  int idleFrames_ = 0;       // frames looked at in a row without a change
  uint64_t paintedRevision_ = 0;
  Drag drag_ = Drag::None;
  QPoint dragStart_, dragNow_;
  ChartFrame dragFrame_;  // the frame a pan started from
  LegendClickHandler legendClick_;
  // What the description was last written from: a frame that changes neither writes nothing.
  int describedTraces_ = -1, describedZoom_ = -1;
  std::function<bool()> followsCapture_;
  Cursor cursor_;
  int highlight_ = -1;
  LaneScale laneScale_;
  QPolygonF highlightLine_;      // the highlighted trace, for the frame it was built for
  bool highlightStale_ = true;
  ChartViewState paintedView_;   // what the kept image shows
  QSize paintedSize_;
  // Moving what was drawn (a chart following a capture).
  TimeGrid grid_;
  ChartViewState shownView_;     // what the last paint showed
  bool movable_ = false;         // the last paint can be moved
  bool movePending_ = false;     // scrolled; the paint of the new parts is due
  ChartViewState moveView_;
  std::array<QRect, 6> moveParts_{};
  int movePartCount_ = 0;
  uint64_t movableEdits_ = 0;
  AxisRange movableValues_;
  int64_t movableStep_ = 0;
  uint64_t movableLaid_ = 0;
  double movableLast_ = 0;       // the earliest of the shown series' latest times drawn
  double movableFirst_ = 0;      // the earliest of their first times drawn
  std::array<bool, velnoris::series::kSeriesCount> movableShown_{};
  int movedPaints_ = 0, wholePaints_ = 0;
};

}  // namespace velnoris::chart
