#pragma once
// The table of the 128 inputs and the 8 groups, with the dialog's undo copy and clipboard.
// Channels 0-63 are analog, 64-127 digital; the number indexes Inputs and the series that draws
// the channel.
#include <array>
#include <cstdint>
#include <string>

#include "files/input_record.h"  // TInput, TGroup and the channel numbering

namespace velnoris {

struct ActiveRanges {
  int32_t analogFirst = -1, analogLast = 0, digitalFirst = -1, digitalLast = 0;
};

struct ChannelTable {
  std::array<TInput, kChannelCount> Inputs{};
  std::array<TInput, kChannelCount> InputsBackup{};
  TInput InputClipboard{};
  std::array<TGroup, kGroupCount> Groups{};
};

namespace series { class ChartSeries; }
class PlatformServices;
struct TPlugin;

ActiveRanges GetActiveRanges(uint8_t analogCapacity, uint8_t digitalCapacity);
ActiveRanges GetActiveRanges(const TPlugin& plugin);  // from its capacities
// Inline: the capture tick asks it for every channel, twice.
inline bool IsInputActive(int channel, const ActiveRanges& ranges) {
  if (channel >= 0 && channel < kFirstDigitalChannel)
    return ranges.analogFirst >= 0 && channel <= ranges.analogLast;
  if (channel >= kFirstDigitalChannel && channel < kChannelCount)
    return ranges.digitalFirst >= 0 && channel <= ranges.digitalLast;
  return false;
}
uint32_t DefaultLineColor(int channel);
void ApplyChannelDefaults(ChannelTable& channels, series::ChartSeries& series, const TPlugin& plugin,
                          PlatformServices& platform);
void ApplyPluginChannelDefaults(ChannelTable& channels, series::ChartSeries& series, const TPlugin& plugin,
                                PlatformServices& platform);
void BackupInputs(ChannelTable& table);
void RestoreInputs(ChannelTable& table);

}  // namespace velnoris
