#pragma once
// Fills the series store as a capture with all 128 inputs drawn would: channel 127 in lane 1 up
// to channel 0 in lane 128, analog values in [0, 1) above their lane, digital states at their
// drawing levels (0.01 off, 0.9 on), every point in its input's colour, stairs for 64-127.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "series/chart_series.h"
#include "common/date_time.h"

namespace velnoris::chart::test_support {

// Stored colours as the input configuration gives them (0x00BBGGRR).
constexpr uint32_t kLime = 0x00FF00, kRed = 0x0000FF, kYellow = 0x00FFFF, kFuchsia = 0xFF00FF,
                   kBlue = 0xFF0000, kGreen = 0x008000;

inline uint32_t PaletteColor(int channel) {
  constexpr uint32_t palette[] = {kLime, kRed, kYellow, kFuchsia, kBlue, kGreen};
  return palette[channel % 6];
}

inline double CaptureStart() { return DaysFromLocalDateTime({2024, 3, 12, 14, 5, 9, 0}); }

inline double DrawingLevel(bool on) { return on ? 0.9 : 0.01; }

// Lane of a channel when every channel is drawn: 1 for 127 ... 128 for 0.
inline int LaneOf(int channel) { return series::kSeriesCount - channel; }

inline void StyleAllShown(series::ChartSeries& series) {
  for (int c = 0; c < series::kSeriesCount; ++c) {
    series::Series& s = series[c];
    char title[32];
    std::snprintf(title, sizeof title, "Entr\xE9" "e_%c%d", c < 64 ? 'A' : 'D', c < 64 ? c + 1 : c - 63);
    s.Title = title;
    s.Visible = true;
    s.Color = PaletteColor(c);
    s.Stairs = c >= 64;
    s.MarkChanged();
  }
}

// `points` ticks, `intervalSeconds` apart, from CaptureStart().
inline void FillLikeCapture(series::ChartSeries& series, int points, double intervalSeconds) {
  StyleAllShown(series);
  uint32_t random = 12345;
  auto next = [&random] {
    random = random * 1664525u + 1013904223u;
    return static_cast<double>(random >> 8) / 16777216.0;
  };
  bool state[series::kSeriesCount] = {};
  const double start = CaptureStart();
  for (int k = 0; k < points; ++k) {
    const double t = start + k * intervalSeconds / 86400.0;
    for (int c = series::kSeriesCount - 1; c >= 0; --c) {
      const int lane = LaneOf(c);
      double value;
      if (c < 64) {
        value = 0.5 + 0.3 * std::sin(k * 6.283185307179586 / (40.0 + c)) + 0.15 * (next() - 0.5);
      } else {
        if (next() < 0.05) state[c] = !state[c];
        value = DrawingLevel(state[c]);
      }
      series[c].Add(t, lane + value, PaletteColor(c));
    }
  }
}

}  // namespace velnoris::chart::test_support
