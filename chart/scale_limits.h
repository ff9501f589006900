#pragma once
// The points a data file brought that the chart cannot place (see chart/scale_bounds.h).
#include <cstddef>

#include "chart/chart_series.h"
#include "chart/scale_bounds.h"

namespace velnoris {

// The points of the shown series that do not fit the scale (a gap point, NaN, not counted).
std::size_t CountPointsOutOfScale(const ChartSeries& series);

}  // namespace velnoris
