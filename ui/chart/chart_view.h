#pragma once
// The chart widget of the main window: draws the series store through RenderChart, repaints at
// most once per screen frame when the store changed, and carries the zoom commands, the zoom
// switch, mouse zoom (left-button rectangle) and pan (right button), and the legend click.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "chart/chart_series.h"
#include "common/clock.h"
#include "ui/chart/chart_frame.h"
#include "ui/chart/frame_pacer.h"
#include "ui/chart/chart_zoom_state.h"

namespace velnoris::chart {

class ChartView : public QWidget {
  Q_OBJECT

 public:
  // The store must outlive the view; it is read in place at every paint.
  explicit ChartView(const velnoris::ChartSeries& series, QWidget* parent = nullptr);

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

  // The zoom commands "Zoom avant", "Zoom arrière", "Reset du zoom (à 100 %)".
  int CurrentZoom() const { return zoom_.CurrentZoom(); }
  void ZoomIn();
  void ZoomOut();
  void ZoomReset();
  void ApplyZoom(int percent, bool rezoom);
  QString ZoomInHint() const;
  QString ZoomOutHint() const;
  static QString ZoomResetHint();
  static QString ZoomInCaption();
  static QString ZoomOutCaption();

  // "Permettre Zoom et Déplacement": mouse zoom and pan follow the tick, unticking resets the
  // zoom. The three zoom commands are to be enabled exactly when ZoomSwitch() is true.
  void SetZoomSwitch(bool ticked);
  bool ZoomSwitch() const { return zoom_.ZoomSwitch(); }
  void SetAllowZoom(bool on) { zoom_.SetAllowZoom(on); }
  void SetAllowPanning(bool on) { zoom_.SetAllowPanning(on); }
  bool AllowZoom() const { return zoom_.AllowZoom(); }
  bool AllowPanning() const { return zoom_.AllowPanning(); }

  // Called with the channel of the legend entry clicked (-1 for the legend's free space).
  using LegendClickHandler = std::function<void(int channel)>;
  void SetLegendClickHandler(LegendClickHandler handler) { legendClick_ = std::move(handler); }

  const ChartViewState& ViewState() const { return zoom_.View(); }
  // The layout of the last paint (mouse mapping, tests).
  const ChartFrame& LastFrame() const { return frame_; }
  // The chart as this view shows it, drawn into any painter (printing, export, copy).
  void Render(QPainter& painter, const QRect& target) const;

 signals:
  // The hints of the two stepping commands changed (after every ApplyZoom).
  void zoomHintsChanged();
  // A frame's paint was just asked for: what else the window shows of the same moment (the
  // status panels) is best changed now, so that it is drawn and sent to the screen with it.
  void frameDue();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  enum class Drag { None, Zoom, Pan, Legend };
  void AfterZoomChange();
  void FinishZoomDrag(QPoint end);
  void UpdateDescription();

  const velnoris::ChartSeries& series_;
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
  QString description_;
};

}  // namespace velnoris::chart
