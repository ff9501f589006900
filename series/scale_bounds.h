#pragma once
// What the chart can place on its axes. A point outside these limits (a value of 1e308, a time
// of 1e300 in a damaged or foreign data file) stays in its series, and is written back as it
// was, but it is drawn as a gap and takes no part in the automatic ranges: were it a bound of
// the scale, every other point would be squeezed into one row of pixels.
#include "series/point_buffer.h"

namespace velnoris::series {

// Lane + value: beyond 1e15 the labels and the pixel arithmetic lose their meaning (a double
// keeps integers exact up to 2^53, about 9e15). NaN and infinities do not fit either.
inline constexpr double kMaxScaleValue = 1e15;
// Days since 1899-12-30: 0001-01-01 to 9999-12-31, the dates the time axis can write.
inline constexpr double kMinScaleTime = -693593.0;
inline constexpr double kMaxScaleTime = 2958466.0;

// Two comparisons rather than fabs: the envelope's inner loop keeps to its cost (NaN fails both).
inline bool FitsValueScale(double y) { return y <= kMaxScaleValue && y >= -kMaxScaleValue; }
inline bool FitsTimeScale(double x) { return x >= kMinScaleTime && x <= kMaxScaleTime; }
inline bool FitsScale(double x, double y) { return FitsValueScale(y) && FitsTimeScale(x); }
inline bool FitsScale(const SeriesPoint& p) { return FitsScale(p.x, p.y); }

}  // namespace velnoris::series
