// The digital drawing levels and the state bytes read back from series values.
#include <cmath>

#include "series/chart_series.h"

namespace velnoris::series {

uint8_t DigitalStateFromMarkerValue(double value) {
  if (!std::isfinite(value)) return 0;
  const double whole = std::trunc(value);
  // Beyond 2^63 every double is a multiple of 2^11: its low 8 bits are 0.
  if (std::fabs(whole) >= 9223372036854775808.0) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(whole) & 0xFF);
}

uint8_t DigitalStateFromFileValue(double value) { return DigitalStateFromMarkerValue(value + 0.2); }

}  // namespace velnoris::series
