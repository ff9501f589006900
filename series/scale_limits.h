#pragma once
// The points a data file brought that the chart cannot place (see series/scale_bounds.h).
#include <cstddef>

#include "series/chart_series.h"
#include "series/scale_bounds.h"

namespace velnoris::series {

// The points of the shown series that do not fit the scale (a gap point, NaN, not counted).
std::size_t CountPointsOutOfScale(const ChartSeries& series);

}  // namespace velnoris::series
