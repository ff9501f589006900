#pragma once
// The per-column summary of a series that holds more points than the chart has pixel columns:
// for every column its first and last point and its lowest and highest value, so that drawing
// four points per column lights the same pixels as drawing all of them. No Qt here.
#include <cstddef>
#include <cstdint>

#include "series/chart_series.h"

namespace velnoris::chart {

struct EnvelopeColumn {
  int column = 0;  // 0 = the plot's leftmost pixel column
  double first = 0.0, last = 0.0, low = 0.0, high = 0.0;
  uint32_t firstColor = 0, lastColor = 0;  // stored colours of the first and last point
  bool lowFirst = true;                    // the lowest value came before the highest
};

// Time to pixel column: column = round((x - x0) * columnsPerDay), within [0, columns - 1].
struct ColumnMap {
  double x0 = 0.0;
  double columnsPerDay = 0.0;
  int columns = 1;
  int ColumnOf(double x) const {
    const double c = (x - x0) * columnsPerDay + 0.5;
    if (!(c >= 0.0)) return 0;
    if (c >= columns) return columns - 1;
    return static_cast<int>(c);
  }
};

struct EnvelopeResult {
  std::size_t count = 0;       // columns written
  bool anyValue = false;       // some point had a finite value
  double low = 0.0, high = 0.0;  // over all finite values read
};

// Summarises points [lo, hi) of `series` into out[0 .. count), in column order; `out` holds at
// least map.columns entries. Points whose value is not finite are skipped.
EnvelopeResult BuildEnvelope(const series::Series& series, std::size_t lo, std::size_t hi,
                             const ColumnMap& map, EnvelopeColumn* out);
// The same columns (lowFirst aside, left true), reading per column its first and last points
// and the series' summary of values instead of every point: for ranges of many points per
// column, where it reads a few hundred values per column at most.
EnvelopeResult BuildEnvelopeFromSummary(const series::Series& series, std::size_t lo, std::size_t hi,
                                        const ColumnMap& map, EnvelopeColumn* out);

}  // namespace velnoris::chart
