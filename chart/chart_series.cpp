// How the channel table maps onto the 128 series: lanes, digital levels, the length bound, the
// start marker, clearing and re-initialising.
#include "chart/chart_series.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/number_format.h"
#include "engine/core.h"

namespace velnoris {

namespace {

bool IsChannel(int channel) { return channel >= 0 && channel < kSeriesCount; }

bool IsDrawn(const Core& core, int channel, const ActiveRanges& ranges) {
  return IsInputActive(channel, ranges) &&
         core.channels.Inputs[static_cast<std::size_t>(channel)].InputEnabled != 0;
}

const TInput& InputOf(const Core& core, int channel) {
  return core.channels.Inputs[static_cast<std::size_t>(channel)];
}

// Adds a point; a point the series cannot take (no memory, no place in time) is dropped, as
// the chart has always done with a point it failed to add.
void AddPoint(Core& core, int channel, double time, double y) {
  try {
    core.series[channel].Add(time, y, InputOf(core, channel).LineColor);
  } catch (const std::bad_alloc&) {
  }
}

// A lane of a drawn channel, counted from channel 127 down, calls plot(n, lane).
template <typename Plot>
void ForEachDrawnInLaneOrder(const Core& core, const ActiveRanges& ranges, Plot plot) {
  int lane = 0;
  for (int n = kSeriesCount - 1; n >= 0; --n) {
    if (IsDrawn(core, n, ranges)) plot(n, ++lane);
  }
}

}  // namespace

double DigitalLevel(uint8_t state) {
  return state != 0 ? static_cast<double>(state % 128) - 0.1 : 0.01;
}

uint8_t DigitalStateFromMarkerValue(double value) {
  if (!std::isfinite(value)) return 0;
  const double whole = std::trunc(value);
  // Beyond 2^63 every double is a multiple of 2^11: its low 8 bits are 0.
  if (std::fabs(whole) >= 9223372036854775808.0) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(whole) & 0xFF);
}

uint8_t DigitalStateFromFileValue(double value) { return DigitalStateFromMarkerValue(value + 0.2); }

void PlotAnalogPoint(Core& core, int channel, int lane, double value, double time) {
  if (!IsChannel(channel)) return;
  AddPoint(core, channel, time, lane + value);
}

void PlotDigitalPoint(Core& core, int channel, int lane, uint8_t state, double time) {
  if (!IsChannel(channel)) return;
  AddPoint(core, channel, time, lane + DigitalLevel(state));
}

void PlotInputs(Core& core) {
  const ActiveRanges ranges = GetActiveRanges(core);
  core.channels.SampleTime = core.clock.NowDays();
  const double time = core.channels.SampleTime;
  // A negative bound counts as 0: the series keep the newest point only.
  const std::size_t maxPoints =
      static_cast<std::size_t>(std::max<int32_t>(core.settings.ChartMaxPoints, 0));
  ForEachDrawnInLaneOrder(core, ranges, [&](int n, int lane) {
    Series& series = core.series[n];
    while (series.Count() > maxPoints) series.DeleteFirst();
    const TInput& input = InputOf(core, n);
    if (n < kFirstDigitalChannel) PlotAnalogPoint(core, n, lane, input.ActualValue, time);
    else PlotDigitalPoint(core, n, lane, input.ActualState, time);
  });
}

void InsertStartMarker(Core& core) {
  const ActiveRanges ranges = GetActiveRanges(core);
  for (int k = 1; k <= 3; ++k) {
    const double value = k == 2 ? 1.0 : 0.0;
    core.channels.SampleTime = core.clock.NowDays();
    const double time = core.channels.SampleTime;
    ForEachDrawnInLaneOrder(core, ranges, [&](int n, int lane) {
      if (n < kFirstDigitalChannel) PlotAnalogPoint(core, n, lane, value, time);
      else PlotDigitalPoint(core, n, lane, DigitalStateFromMarkerValue(value), time);
    });
  }
  RepaintChart(core);
}

void ClearAllSeries(Core& core) {
  for (int i = 0; i < kSeriesCount; ++i) {
    core.channels.Inputs[static_cast<std::size_t>(i)].InAlarm = 0;
    core.series[i].Clear();
  }
  RepaintChart(core);
}

void ReinitSeries(Core& core) {
  const ActiveRanges ranges = GetActiveRanges(core);
  for (int i = 0; i < kSeriesCount; ++i) {
    Series& series = core.series[i];
    series.Visible = false;
    series.Title = i < kFirstDigitalChannel ? StrPrintf("AIn_%.3d", i)
                                            : StrPrintf("DIn_%.3d", i - kFirstDigitalChannel);
    if (IsDrawn(core, i, ranges)) {
      const TInput& input = InputOf(core, i);
      series.Visible = true;
      series.Title = input.Caption;
      series.ColorEachPoint = false;
      series.Color = input.LineColor;
    }
    series.MarkChanged();
  }
  // Hiding a series changes the picture as much as showing one: always repaint.
  RepaintChart(core);
}

void ApplySeriesStyles(Core& core) {
  for (int i = 0; i < kSeriesCount; ++i) {
    Series& series = core.series[i];
    const TInput& input = InputOf(core, i);
    series.Title = input.Caption;
    series.Visible = input.InputEnabled != 0;
    series.ColorEachPoint = false;
    series.Color = input.LineColor;
    if (i >= kFirstDigitalChannel) series.Stairs = true;
    series.MarkChanged();
  }
  RepaintChart(core);
}

void RepaintChart(Core& core) { core.platform.RepaintChart(); }

}  // namespace velnoris
