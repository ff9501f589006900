#pragma once
// The time range of a chart that follows a capture, laid on whole pixel columns: the span stays
// the same from frame to frame (a little wider than the points' span) and both ends move by
// whole columns, so that what was drawn can be moved sideways and only the new columns drawn.
// No Qt here.
#include <cstdint>

#include "ui/chart/chart_zoom.h"

namespace velnoris::chart {

class TimeGrid {
 public:
  // The range to show `data` (earliest to latest time) over `columns` pixel columns. The grid
  // is laid anew (Laid() changes) when the columns changed, the points no longer fit, the span
  // has shrunk well below the grid's, or has held for a while in a grid with too much room;
  // otherwise the range is the last one moved by
  // Step() - the last Step() whole columns. Fewer than two columns: `data` itself.
  AxisRange Align(AxisRange data, int columns);
  // The right end's column counted from the grid's origin.
  int64_t Step() const { return step_; }
  // The columns of the grid (0: none laid).
  int Columns() const { return columns_; }
  // Counts the grids laid: a range of another grid is not a moved one.
  uint64_t Laid() const { return laid_; }
  void Reset() { columns_ = 0; }

 private:
  double origin_ = 0, span_ = 0, perColumn_ = 0;
  double lastSpan_ = 0;
  int steadyLooks_ = 0;  // looks in a row at a span that did not grow
  int columns_ = 0;
  int64_t step_ = 0;
  uint64_t laid_ = 0;
};

}  // namespace velnoris::chart
