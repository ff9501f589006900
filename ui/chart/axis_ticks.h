#pragma once
// Where the labels and grid lines of the two axes go, and how their labels read. No Qt here.
#include <cstddef>
#include <string>

#include "ui/chart/chart_zoom.h"

namespace velnoris::chart {

constexpr double kSecondInDays = 1.0 / 86400.0;
// No more labels than this on one axis, whatever the range.
constexpr std::size_t kMaxTicks = 200;

struct Ticks {
  double first = 0.0;  // the first label's value, not below the range's minimum
  double step = 0.0;   // distance between labels, in the axis' unit
  std::size_t count = 0;
  double At(std::size_t i) const { return first + step * static_cast<double>(i); }
};

// Time labels: the smallest increment of a fixed series of calendar-friendly steps (1, 2, 5, 10,
// 15, 30 s, 1, 2, 5, 10, 15, 30 min, 1, 2, 3, 6, 12 h, 1, 2, 7, 14 days, then years...) that
// keeps labels at least `minSpacingPx` apart over `lengthPx`; never below one second. Labels fall
// on multiples of the increment counted from midnight of 1899-12-30.
Ticks TimeTicks(AxisRange x, double lengthPx, double minSpacingPx);
// Value labels: steps of 1, 2 or 5 times a power of ten, at least `minSpacingPx` apart.
Ticks ValueTicks(AxisRange y, double lengthPx, double minSpacingPx);

// "dd/MM/yy-hh:nn:ss" of a time stamp: 12/03/24-14:05:09.
std::string FormatChartTime(double days);
// Decimals a value label needs at this step (0 for whole steps).
int ValueDecimals(double step);
// A value label with that many decimals and "." as decimal point.
std::string FormatChartValue(double value, int decimals);

}  // namespace velnoris::chart
