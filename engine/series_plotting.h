#pragma once
// The mapping from the channel table onto the 128 series: which inputs are drawn, their lanes
// (counted from channel 127 down among the drawn inputs), styles and the capture's points.
#include <cstdint>

#include "series/chart_series.h"

namespace velnoris {

struct ChannelTable;
struct Core;
class PlatformServices;
struct TPlugin;

// Add one point (time, lane + value / lane + level) to series `channel` in the input's
// LineColor. A point the series cannot take is dropped silently; so is a channel outside 0-127.
void PlotAnalogPoint(series::ChartSeries& series, const ChannelTable& channels, int channel, int lane,
                     double value, double time);
void PlotDigitalPoint(series::ChartSeries& series, const ChannelTable& channels, int channel, int lane,
                      uint8_t state, double time);
// One capture tick: trims every drawn series to ChartMaxPoints, then appends the current
// value of every drawn input, all stamped with one SampleTime, then one repaint request.
void PlotInputs(Core& core);
// A three-point pulse (0, 1, 0) on every drawn input, then a repaint.
void InsertStartMarker(Core& core);
// Deletes every point of every series and clears every InAlarm, then a repaint.
void ClearAllSeries(series::ChartSeries& series, ChannelTable& channels, PlatformServices& platform);
// Visibility, titles and series colours from the channel table; points are kept.
void ReinitSeries(series::ChartSeries& series, const ChannelTable& channels, const TPlugin& plugin,
                  PlatformServices& platform);
// Titles, visibility (InputEnabled alone), series colours and the stair style of 64-127.
void ApplySeriesStyles(series::ChartSeries& series, const ChannelTable& channels,
                       PlatformServices& platform);
void RepaintChart(PlatformServices& platform);

}  // namespace velnoris
