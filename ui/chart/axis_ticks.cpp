#include "ui/chart/axis_ticks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/date_time.h"

namespace velnoris::chart {

namespace {

constexpr double kDay = 86400.0;
// Time increments in seconds, smallest first.
constexpr std::array<double, 25> kTimeSteps = {
    1, 2, 5, 10, 15, 30,                                        // seconds
    60, 120, 300, 600, 900, 1800,                               // minutes
    3600, 7200, 10800, 21600, 43200,                            // hours
    kDay, 2 * kDay, 7 * kDay, 14 * kDay, 30 * kDay, 91 * kDay,  // days
    182 * kDay, 365 * kDay};

// Labels from the first multiple of step at or above min up to max.
Ticks TicksOf(AxisRange r, double step) {
  Ticks t;
  t.step = step;
  if (!(step > 0.0) || !(r.max >= r.min)) return t;
  const double k = std::ceil(r.min / step - 1e-9);
  t.first = k * step;
  const double n = std::floor((r.max - t.first) / step + 1e-9) + 1.0;
  t.count = n > 0.0 ? static_cast<std::size_t>(std::min(n, static_cast<double>(kMaxTicks))) : 0;
  return t;
}

// How many units of the axis a label needs so that labels keep their spacing.
double UnitsPerLabel(AxisRange r, double lengthPx, double minSpacingPx) {
  if (!(lengthPx > 0.0)) return r.max - r.min;
  return (r.max - r.min) * minSpacingPx / lengthPx;
}

}  // namespace

Ticks TimeTicks(AxisRange x, double lengthPx, double minSpacingPx) {
  const double needSeconds = UnitsPerLabel(x, lengthPx, minSpacingPx) * kDay;
  double step = kTimeSteps.back();
  for (double s : kTimeSteps) {
    if (s >= needSeconds) {
      step = s;
      break;
    }
  }
  // Beyond a year: whole multiples of a year.
  if (step < needSeconds) step = std::ceil(needSeconds / (365 * kDay)) * 365 * kDay;
  Ticks t = TicksOf({x.min * kDay, x.max * kDay}, step);
  t.first /= kDay;
  t.step /= kDay;
  return t;
}

Ticks ValueTicks(AxisRange y, double lengthPx, double minSpacingPx) {
  const double need = UnitsPerLabel(y, lengthPx, minSpacingPx);
  if (!(need > 0.0) || !std::isfinite(need)) return {};
  const double power = std::pow(10.0, std::floor(std::log10(need)));
  double step = 10.0 * power;
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= need) {
      step = m * power;
      break;
    }
  }
  return TicksOf(y, step);
}

std::string FormatChartTime(double days) {
  const LocalDateTime t = LocalDateTimeFromDays(days);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d-%02d:%02d:%02d", t.day, t.month,
                ((t.year % 100) + 100) % 100, t.hour, t.minute, t.second);
  return text;
}

int ValueDecimals(double step) {
  if (!(step > 0.0) || step >= 1.0) return 0;
  const int d = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return std::clamp(d, 0, 12);
}

std::string FormatChartValue(double value, int decimals) {
  // Labels are multiples of the step: a value within rounding of zero reads "0", not "-0".
  const double limit = std::pow(10.0, -decimals) / 2.0;
  if (std::fabs(value) < limit) value = 0.0;
  // to_chars ignores the process locale: "." whatever LC_NUMERIC says.
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (end.ec != std::errc{}) return {};
  return std::string(text, end.ptr);
}

}  // namespace velnoris::chart
