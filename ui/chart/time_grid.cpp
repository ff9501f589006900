#include "ui/chart/time_grid.h"

#include <cmath>

namespace velnoris::chart {

namespace {
// Room left when a grid is laid, and how much wider than the points it may get before it is
// laid again: the left end stays within some 8 % of the oldest point.
constexpr double kRoom = 1.03;
constexpr double kTooWide = 1.08;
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
  const bool fits = columns == columns_ && span_ >= span + perColumn_ && span_ <= span * kTooWide &&
                    data.min >= origin_;
  if (!fits) {
    columns_ = columns;
    const double wanted = (span * kRoom) / (columns - 1) + 2 * span / ((columns - 1.0) * (columns - 1));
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
