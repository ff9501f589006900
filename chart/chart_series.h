#pragma once
// The 128 chart series: the program's only store of samples. Series i draws channel i. Points
// are kept in ascending time order; deleting the oldest point and appending are O(1).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "chart/point_buffer.h"

namespace velnoris {

struct SeriesPoint {
  double x = 0.0;      // time, days since 1899-12-30 local time
  double y = 0.0;      // lane + value
  uint32_t color = 0;  // the input's LineColor when the point was added
};

class Series {
 public:
  bool Visible = false;
  std::string Title;            // cp1252
  uint32_t Color = 0;           // series colour, used by the legend
  bool ColorEachPoint = false;  // per-point palette colouring: always switched off
  bool Stairs = false;          // drawn as steps (digital series)

  std::size_t Count() const { return points_.Size(); }
  const SeriesPoint& Point(std::size_t i) const { return points_[i]; }
  // Appends, or inserts at its place in time when x is earlier than the last point's.
  void Add(double x, double y, uint32_t color);
  void DeleteFirst();
  void DeleteAt(std::size_t i);
  void Clear();

 private:
  PointBuffer points_;
};

class ChartSeries {
 public:
  Series& operator[](int channel) { return series_[static_cast<std::size_t>(channel)]; }
  const Series& operator[](int channel) const { return series_[static_cast<std::size_t>(channel)]; }

 private:
  std::array<Series, 128> series_{};
};

struct Core;

// Digital drawing level of a state byte: (b mod 128) - 0.1 when b != 0, 0.01 when b == 0.
double DigitalLevel(uint8_t state);
// The state byte of a value given by the caller: the start marker truncates the value, a data
// file truncates value + 0.2 (so 0.900 gives 1 and 0.010 gives 0); both keep the low 8 bits.
uint8_t DigitalStateFromMarkerValue(double value);
uint8_t DigitalStateFromFileValue(double value);

void PlotAnalogPoint(Core& core, int channel, int lane, double value, double time);
void PlotDigitalPoint(Core& core, int channel, int lane, uint8_t state, double time);
void PlotInputs(Core& core);
void InsertStartMarker(Core& core);
void ClearAllSeries(Core& core);
void ReinitSeries(Core& core);
void ApplySeriesStyles(Core& core);
void RepaintChart(Core& core);

}  // namespace velnoris
