#include "ui/chart/time_grid.h"

#include <algorithm>
#include <cmath>

namespace velnoris::chart {

namespace {
// Room left when a grid is laid, and how much wider than the points it may get before it is
// laid again. While the points' span grows (a capture not yet trimmed) the room is wider, so
// that the grid, and with it the whole chart, is laid anew only every tenth of the span; once
// the span has held for a while, a grid with more room than needed is laid again tightly.
constexpr double kRoom = 1.03;
constexpr double kGrowingRoom = 1.10;
constexpr double kTooWide = 1.15;
constexpr int kSteadyLooks = 64;
// A column's width is a whole number of binary units, between 2^10 and 2^11 of them, and the
// origin a whole number of units too: the ends of every range of the grid are then exact sums,
// the same width every time, and the mapping of a time to a column the same, shifted by whole
// columns, to the last bits (else a point on a column's edge falls either side, frame by frame).
constexpr int kUnitBits = 11;
}  // namespace

AxisRange TimeGrid::Align(AxisRange data, int columns) {
  if (columns < 2 || !(data.max > data.min)) {
    columns_ = 0;
    return data;
  }
  const double span = data.max - data.min;
  const bool growing = span > lastSpan_ * 1.001;
  lastSpan_ = span;
  steadyLooks_ = growing ? 0 : std::min(steadyLooks_ + 1, kSteadyLooks);
  const bool loose = steadyLooks_ == kSteadyLooks && span_ > span * kRoom + 3 * perColumn_;
  const bool fits = columns == columns_ && span_ >= span + perColumn_ && span_ <= span * kTooWide &&
                    data.min >= origin_ && !loose;
  if (!fits) {
    const double room = columns == columns_ && span_ < span + perColumn_ ? kGrowingRoom : kRoom;
    columns_ = columns;
    const double wanted = (span * room) / (columns - 1) + 2 * span / ((columns - 1.0) * (columns - 1));
    int exponent = 0;
    std::frexp(wanted, &exponent);
    const double unit = std::ldexp(1.0, exponent - kUnitBits);
    perColumn_ = std::ceil(wanted / unit) * unit;
    origin_ = std::floor(data.min / unit) * unit;
    span_ = perColumn_ * (columns - 1);
    ++laid_;
  }
  step_ = static_cast<int64_t>(std::ceil((data.max - origin_) / perColumn_));
  const double max = origin_ + static_cast<double>(step_) * perColumn_;
  const double min = origin_ + static_cast<double>(step_ - (columns_ - 1)) * perColumn_;
  return {min, max};
}

}  // namespace velnoris::chart
