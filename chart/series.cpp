// One chart series: its points in ascending time order.
#include <cmath>

#include "chart/chart_series.h"

namespace velnoris {

// Keeps points sorted by time: Add appends or inserts, and the two binary searches rely on that
// order to turn a time into an index.
std::size_t Series::UpperBound(double x) const {
  std::size_t low = 0, high = points_.Size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (points_[mid].x <= x) low = mid + 1;
    else high = mid;
  }
  return low;
}

// First point at or after x, Size() if none: for times 1, 2, 2, 3 and x = 2 it gives 1, UpperBound
// 3.
std::size_t Series::LowerBound(double x) const {
  std::size_t low = 0, high = points_.Size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (points_[mid].x < x) low = mid + 1;
    else high = mid;
  }
  return low;
}

bool Series::Add(double x, double y, uint32_t color) {
  // A NaN time would break the ordering every search relies on.
  if (!std::isfinite(x)) return false;
  const SeriesPoint p{x, y, color};
  // Empty() must be tested first, as Back() needs a point. Equal times keep their order of
  // arrival.
  if (points_.Empty() || x >= points_.Back().x) points_.PushBack(p);
  else points_.InsertAt(UpperBound(x), p);
  return true;
}

ChartSeries::ChartSeries() {
  for (std::size_t i = 64; i < series_.size(); ++i) series_[i].Stairs = true;
}

void Series::DeleteFirst() { points_.PopFront(); }

void Series::DeleteAt(std::size_t i) { points_.EraseAt(i); }

void Series::Clear() { points_.Clear(); }

}  // namespace velnoris
