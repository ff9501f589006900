// The channel table's operations: active ranges, defaults, colours, backup and restore.
#include "engine/channel_model.h"

#include <algorithm>

#include "engine/series_plotting.h"
#include "common/number_format.h"
#include "engine/core.h"

namespace velnoris {

namespace {

// A plug-in may report at most 64 inputs of each kind; more would reach into the other kind's
// channels, so a larger figure counts as 64.
constexpr uint8_t kMaxCapacity = 64;

TInput& InputAt(ChannelTable& table, int channel) {
  return table.Inputs[static_cast<std::size_t>(channel)];
}

}  // namespace

ActiveRanges GetActiveRanges(uint8_t analogCapacity, uint8_t digitalCapacity) {
  const int32_t analog = std::min(analogCapacity, kMaxCapacity);
  const int32_t digital = std::min(digitalCapacity, kMaxCapacity);
  ActiveRanges ranges;
  if (analog > 0) {
    ranges.analogFirst = 0;
    ranges.analogLast = analog - 1;
  }
  if (digital > 0) {
    ranges.digitalFirst = kFirstDigitalChannel;
    ranges.digitalLast = kFirstDigitalChannel - 1 + digital;
  }
  return ranges;
}

ActiveRanges GetActiveRanges(const TPlugin& plugin) {
  return GetActiveRanges(plugin.AnalogCapacity, plugin.DigitalCapacity);
}

uint32_t DefaultLineColor(int channel) {
  // 0x00BBGGRR: lime, red, yellow, fuchsia, blue for the first five inputs of each kind.
  static constexpr uint32_t kFirstFive[5] = {0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFF0000};
  constexpr uint32_t kGreen = 0x008000;
  const int position = channel >= kFirstDigitalChannel ? channel - kFirstDigitalChannel : channel;
  if (channel < 0 || channel >= kChannelCount || position > 4) return kGreen;
  return kFirstFive[position];
}

void ApplyChannelDefaults(ChannelTable& table, series::ChartSeries& series, const TPlugin& plugin,
                          PlatformServices& platform) {
  for (int g = 0; g < kGroupCount; ++g) {
    table.Groups[static_cast<std::size_t>(g)].Caption =
        g < 4 ? StrPrintf("Groupe_A%d", g + 1) : StrPrintf("Groupe_D%d", g - 3);
  }
  for (int c = 0; c < kChannelCount; ++c) {
    TInput& input = InputAt(table, c);
    input.Caption = c < kFirstDigitalChannel ? StrPrintf("Entr\xE9" "e_A%d", c + 1)
                                             : StrPrintf("Entr\xE9" "e_D%d", c - 63);
    input.InputEnabled = (c >= 64 && c <= 67) ? 1 : 0;
    input.StartAlarmEnabled = 1;
    input.EndAlarmEnabled = 1;
    input.LineColor = 255;
  }
  ReinitSeries(series, table, plugin, platform);
}

void ApplyPluginChannelDefaults(ChannelTable& table, series::ChartSeries& all, const TPlugin& plugin,
                                PlatformServices& platform) {
  const ActiveRanges ranges = GetActiveRanges(plugin);
  bool anyActive = false;
  for (int c = 0; c < kChannelCount; ++c) {
    if (!IsInputActive(c, ranges)) continue;
    anyActive = true;
    TInput& input = InputAt(table, c);
    input.InputEnabled = (c <= 4 || (c >= 64 && c <= 68)) ? 1 : 0;
    input.LineColor = DefaultLineColor(c);
    series::Series& series = all[c];
    series.Visible = input.InputEnabled != 0;
    series.Color = input.LineColor;
    series.MarkChanged();
  }
  // One repaint request covers the whole pass: the platform coalesces them anyway.
  if (anyActive) RepaintChart(platform);
}

void BackupInputs(ChannelTable& table) { table.InputsBackup = table.Inputs; }

void RestoreInputs(ChannelTable& table) { table.Inputs = table.InputsBackup; }

}  // namespace velnoris
