// How the channel table maps onto the 128 series: lanes, the length bound, the start marker,
// clearing and re-initialising. The series store knows nothing of inputs; this is the one place
// that decides which input a series draws and where.
#include "engine/series_plotting.h"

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
void AddPoint(Core& core, int channel, double time, int lane, double level) {
  Series& series = core.series[channel];
  series.Lane = lane;
  try {
    series.Add(time, lane + level, InputOf(core, channel).LineColor);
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

void PlotAnalogPoint(Core& core, int channel, int lane, double value, double time) {
  if (!IsChannel(channel)) return;
  AddPoint(core, channel, time, lane, value);
}

void PlotDigitalPoint(Core& core, int channel, int lane, uint8_t state, double time) {
  if (!IsChannel(channel)) return;
  AddPoint(core, channel, time, lane, DigitalLevel(state));
}

void PlotInputs(Core& core) {
  const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);
  core.capture.SampleTime = core.clock.NowDays();
  const double time = core.capture.SampleTime;
  // A negative bound counts as 0: the series keep the newest point only.
  const std::size_t maxPoints =
      static_cast<std::size_t>(std::max<int32_t>(core.settings.ChartMaxPoints, 0));
  ForEachDrawnInLaneOrder(core, ranges, [&](int n, int lane) {
    Series& series = core.series[n];
    while (series.Count() > maxPoints) series.DeleteFirst();
    const TInput& input = InputOf(core, n);
    const double level = n < kFirstDigitalChannel ? input.ActualValue : DigitalLevel(input.ActualState);
    AddPoint(core, n, time, lane, level);
  });
  // One request for the whole tick: the view repaints once for all the points it added.
  RepaintChart(core);
}

void InsertStartMarker(Core& core) {
  const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);
  for (int k = 1; k <= 3; ++k) {
    const double value = k == 2 ? 1.0 : 0.0;
    core.capture.SampleTime = core.clock.NowDays();
    const double time = core.capture.SampleTime;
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
  const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);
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
