#include "ui/chart/time_grid.h"

#include <cmath>

namespace velnoris::chart {

namespace {
// Room left when a grid is laid, and how much wider than the points it may get before it is
// laid again: the left end stays within some 8 % of the oldest point.
constexpr double kRoom = 1.03;
constexpr double kTooWide = 1.08;
}  // namespace

AxisRange TimeGrid::Align(AxisRange data, int columns) {
  if (columns < 2 || !(data.max > data.min)) {
    columns_ = 0;
    return data;
  }
  const double span = data.max - data.min;
  auto perColumn = [&] { return span_ / (columns_ - 1); };
  const bool fits = columns == columns_ && span_ >= span + perColumn() && span_ <= span * kTooWide &&
                    data.min >= origin_;
  if (!fits) {
    columns_ = columns;
    origin_ = data.min;
    span_ = span * kRoom + 2 * span / (columns - 1);
    ++laid_;
  }
  const double dpc = perColumn();
  step_ = static_cast<int64_t>(std::ceil((data.max - origin_) / dpc));
  const double max = origin_ + static_cast<double>(step_) * dpc;
  const double min = origin_ + static_cast<double>(step_ - (columns_ - 1)) * dpc;
  return {min, max};
}

}  // namespace velnoris::chart
