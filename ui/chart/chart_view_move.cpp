// Moving the chart that follows a capture: while nothing but the points' ends changed, the
// plot drawn by the last paint is scrolled by the whole columns the time axis moved, and only
// the columns of new (and trimmed) points and the time axis below the plot are drawn again.
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "ui/chart/chart_renderer.h"
#include "ui/chart/chart_view.h"

namespace velnoris::chart {

namespace {
// Columns drawn again either side of the columns that changed (the joins of a trace lie within).
constexpr int kJoinColumns = 3;

std::array<bool, series::kSeriesCount> ShownSeries(const series::ChartSeries& series) {
  std::array<bool, series::kSeriesCount> shown{};
  for (int c = 0; c < series::kSeriesCount; ++c) shown[static_cast<std::size_t>(c)] = series[c].Visible;
  return shown;
}

// The ends of the shown series' points: the earliest of their latest times, the earliest and
// the latest of their first times.
struct PointEnds {
  double earliestLast = 0, earliestFirst = 0, latestFirst = 0;
  bool any = false;
  explicit PointEnds(const series::ChartSeries& series) {
    for (int c = 0; c < series::kSeriesCount; ++c) {
      const series::Series& s = series[c];
      if (!s.Visible || s.Count() == 0) continue;
      const double first = s.Point(0).x, last = s.Point(s.Count() - 1).x;
      earliestLast = any ? std::min(earliestLast, last) : last;
      earliestFirst = any ? std::min(earliestFirst, first) : first;
      latestFirst = any ? std::max(latestFirst, first) : first;
      any = true;
    }
  }
};

bool SameView(const ChartViewState& a, const ChartViewState& b) {
  return a.zoomed == b.zoomed && a.x == b.x && a.y == b.y && a.legendFirst == b.legendFirst;
}

int ColumnOf(double t, AxisRange x, int columns) {
  const double c = std::floor((t - x.min) * (columns - 1) / (x.max - x.min) + 0.5);
  return static_cast<int>(std::clamp(c, -1.0, static_cast<double>(columns)));
}
}  // namespace

ChartViewState ChartView::ViewToShow() {
  ChartViewState view = zoom_.View();
  if (view.zoomed || !followsCapture_ || !followsCapture_()) {
    grid_.Reset();
    return view;
  }
  AxisRange points;
  if (!AutomaticTimeRange(series_, points)) return view;
  // The plot's width of the last paint: a paint that lays the plot out otherwise lays a new
  // grid at the next one.
  const int columns = frame_.target == rect() && frame_.hasRanges ? frame_.plot.width() : 0;
  if (columns < 2) return view;
  view.x = grid_.Align(points, columns);
  view.timeFixed = true;
  return view;
}

void ChartView::NoteMovable(bool direct, const ChartViewState& shown) {
  shownView_ = shown;
  movable_ = false;
  if (!direct || !shown.timeFixed || !frame_.hasRanges || frame_.plot.width() != grid_.Columns()) return;
  const ChartRanges ranges = AutomaticRanges(series_);
  const PointEnds ends(series_);
  if (!ranges.hasData || !(ranges.y == frame_.y) || !ends.any) return;
  movableLast_ = std::min(ends.earliestLast, shown.x.max);
  movableFirst_ = ends.earliestFirst;
  movableValues_ = ranges.y;
  movableEdits_ = series_.Edits();
  movableShown_ = ShownSeries(series_);
  movableStep_ = grid_.Step();
  movableLaid_ = grid_.Laid();
  movable_ = true;
}

void ChartView::NoteMoved() {
  movableStep_ = grid_.Step();
  shownView_ = moveView_;
  const PointEnds ends(series_);
  if (ends.any) {
    movableLast_ = std::min(ends.earliestLast, moveView_.x.max);
    movableFirst_ = ends.earliestFirst;
  }
  ++movedPaints_;
}

bool ChartView::TryMove() {
  // A repaint asked for by the core goes with a change of the store, which the checks below
  // see; one asked for by the view itself (zoom, pan, legend) changed its view.
  if (!movable_ || movePending_ || cursor_.inPlot || drag_ != Drag::None || !SameView(paintedView_, zoom_.View()))
    return false;
  if (frame_.target != rect() || series_.Edits() != movableEdits_ || ShownSeries(series_) != movableShown_)
    return false;
  // A column must be whole device pixels for the scroll to move it exactly.
  if (devicePixelRatioF() != std::floor(devicePixelRatioF())) return false;
  const ChartViewState view = ViewToShow();
  if (!view.timeFixed || grid_.Laid() != movableLaid_) return false;
  // The view follows the points, so there are some: their time range is not read again.
  if (!(AutomaticValueRange(series_) == movableValues_)) return false;
  const PointEnds ends(series_);
  if (!ends.any) return false;
  const QRect plot = frame_.plot;
  const int columns = plot.width();
  const int64_t shift = grid_.Step() - movableStep_;
  if (shift < 0 || shift > columns / 2) return false;
  // The columns of the points that came since (right) and of those trimmed since (left):
  // from the first points drawn to the first ones now. Left of them the plot held no trace
  // and, moved, still holds none: only the grid, which moves with it.
  const int right = std::min(ColumnOf(movableLast_, view.x, columns) - kJoinColumns,
                             columns - 1 - static_cast<int>(shift));
  const int trimmedFrom = std::max(0, ColumnOf(movableFirst_, view.x, columns) - kJoinColumns);
  const int left = ColumnOf(ends.latestFirst, view.x, columns) + kJoinColumns;
  if (std::max(0, right) <= left + 1) return false;  // the parts meet: all of it is new
  if (shift > 0) scroll(-static_cast<int>(shift), 0, plot);
  movePartCount_ = 0;
  auto add = [this](const QRect& r) {
    if (!r.isEmpty() && movePartCount_ < static_cast<int>(moveParts_.size())) {
      moveParts_[static_cast<std::size_t>(movePartCount_++)] = r;
      update(r);
    }
  };
  if (left >= trimmedFrom)
    add(QRect(plot.left() + trimmedFrom, plot.top(), std::min(left, columns - 1) - trimmedFrom + 1, plot.height()));
  add(QRect(plot.left() + std::max(0, right), plot.top(), columns - std::max(0, right), plot.height()));
  // Below the plot: the time axis, its labels reaching past the plot's ends; not the legend.
  const QRect below(rect().left(), plot.bottom() + 2, rect().width(), rect().bottom() - plot.bottom() - 1);
  const QRegion axis = QRegion(below).subtracted(QRegion(frame_.legend));
  for (const QRect& r : axis) add(r);
  moveView_ = view;
  movePending_ = true;
  return true;
}

}  // namespace velnoris::chart
