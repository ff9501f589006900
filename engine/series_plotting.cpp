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

bool IsChannel(int channel) { return channel >= 0 && channel < series::kSeriesCount; }

bool IsDrawn(const ChannelTable& channels, int channel, const ActiveRanges& ranges) {
  return IsInputActive(channel, ranges) &&
         channels.Inputs[static_cast<std::size_t>(channel)].InputEnabled != 0;
}

const TInput& InputOf(const ChannelTable& channels, int channel) {
  return channels.Inputs[static_cast<std::size_t>(channel)];
}

// Adds a point; a point the series cannot take (no memory, no place in time) is dropped, as
// the chart has always done with a point it failed to add.
void AddPoint(series::ChartSeries& all, const ChannelTable& channels, int channel, double time, int lane,
              double level) {
  series::Series& series = all[channel];
  series.Lane = lane;
  try {
    series.Add(time, lane + level, InputOf(channels, channel).LineColor);
  } catch (const std::bad_alloc&) {
  }
}

// A lane of a drawn channel, counted from channel 127 down, calls plot(n, lane).
template <typename Plot>
void ForEachDrawnInLaneOrder(const ChannelTable& channels, const ActiveRanges& ranges, Plot plot) {
  int lane = 0;
  for (int n = series::kSeriesCount - 1; n >= 0; --n) {
    if (IsDrawn(channels, n, ranges)) plot(n, ++lane);
  }
}

}  // namespace

void PlotAnalogPoint(series::ChartSeries& series, const ChannelTable& channels, int channel, int lane,
                     double value, double time) {
  if (!IsChannel(channel)) return;
  AddPoint(series, channels, channel, time, lane, value);
}

void PlotDigitalPoint(series::ChartSeries& series, const ChannelTable& channels, int channel, int lane,
                      uint8_t state, double time) {
  if (!IsChannel(channel)) return;
  AddPoint(series, channels, channel, time, lane, series::DigitalLevel(state));
}

void PlotInputs(Core& core) {
  const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);
  core.capture.SampleTime = core.clock.NowDays();
  const double time = core.capture.SampleTime;
  // A negative bound counts as 0: the series keep the newest point only.
  const std::size_t maxPoints =
      static_cast<std::size_t>(std::max<int32_t>(core.settings.ChartMaxPoints, 0));
  ForEachDrawnInLaneOrder(core.channels, ranges, [&](int n, int lane) {
    series::Series& series = core.series[n];
    while (series.Count() > maxPoints) series.DeleteFirst();
    const TInput& input = InputOf(core.channels, n);
    const double level = n < kFirstDigitalChannel ? input.ActualValue : series::DigitalLevel(input.ActualState);
    AddPoint(core.series, core.channels, n, time, lane, level);
  });
  // One request for the whole tick: the view repaints once for all the points it added.
  RepaintChart(core.platform);
}

void InsertStartMarker(Core& core) {
  const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);
  for (int k = 1; k <= 3; ++k) {
    const double value = k == 2 ? 1.0 : 0.0;
    core.capture.SampleTime = core.clock.NowDays();
    const double time = core.capture.SampleTime;
    ForEachDrawnInLaneOrder(core.channels, ranges, [&](int n, int lane) {
      if (n < kFirstDigitalChannel) {
        PlotAnalogPoint(core.series, core.channels, n, lane, value, time);
      } else {
        PlotDigitalPoint(core.series, core.channels, n, lane, series::DigitalStateFromMarkerValue(value), time);
      }
    });
  }
  RepaintChart(core.platform);
}

void ClearAllSeries(series::ChartSeries& series, ChannelTable& channels, PlatformServices& platform) {
  for (int i = 0; i < series::kSeriesCount; ++i) {
    channels.Inputs[static_cast<std::size_t>(i)].InAlarm = 0;
    series[i].Clear();
  }
  RepaintChart(platform);
}

void ReinitSeries(series::ChartSeries& all, const ChannelTable& channels, const TPlugin& plugin,
                  PlatformServices& platform) {
  const ActiveRanges ranges = GetActiveRanges(plugin);
  for (int i = 0; i < series::kSeriesCount; ++i) {
    series::Series& series = all[i];
    series.Visible = false;
    series.Title = i < kFirstDigitalChannel ? StrPrintf("AIn_%.3d", i)
                                            : StrPrintf("DIn_%.3d", i - kFirstDigitalChannel);
    if (IsDrawn(channels, i, ranges)) {
      const TInput& input = InputOf(channels, i);
      series.Visible = true;
      series.Title = input.Caption;
      series.ColorEachPoint = false;
      series.Color = input.LineColor;
    }
    series.MarkChanged();
  }
  // Hiding a series changes the picture as much as showing one: always repaint.
  RepaintChart(platform);
}

void ApplySeriesStyles(series::ChartSeries& all, const ChannelTable& channels,
                       PlatformServices& platform) {
  for (int i = 0; i < series::kSeriesCount; ++i) {
    series::Series& series = all[i];
    const TInput& input = InputOf(channels, i);
    series.Title = input.Caption;
    series.Visible = input.InputEnabled != 0;
    series.ColorEachPoint = false;
    series.Color = input.LineColor;
    if (i >= kFirstDigitalChannel) series.Stairs = true;
    series.MarkChanged();
  }
  RepaintChart(platform);
}

void RepaintChart(PlatformServices& platform) { platform.RepaintChart(); }

}  // namespace velnoris
