#pragma once
// One input's record and one group's, as the channel table holds them and the configuration
// files read and write them. Channels 0-63 are analog, 64-127 digital; group g holds channels
// 16 g to 16 g + 15, groups 0-3 being A1-A4 and 4-7 D1-D4.
#include <cstdint>
#include <string>

namespace velnoris {

constexpr int kChannelCount = 128;
constexpr int kFirstDigitalChannel = 64;
constexpr int kGroupCount = 8;

struct TInput {
  std::string Caption;              // cp1252
  uint8_t InputEnabled = 0;
  int32_t DelayBeforeAlarm = 0;     // carried only
  uint8_t CountBeforeAlarm = 0;     // carried only
  uint8_t StartAlarmEnabled = 0;
  uint8_t EndAlarmEnabled = 0;      // carried only
  uint8_t InAlarm = 0;              // live: the alarm latch
  uint32_t LineColor = 0;           // 0x00BBGGRR or a system colour (top byte 0x80)
  uint8_t ReservedFlag = 0;
  double CANFullScale = 0.0;
  double ActualValue = 0.0;         // live, analog
  double MinLimit = 0.0;
  double MaxLimit = 0.0;
  uint8_t NominalStateIsOn = 0;
  uint8_t ActualState = 0;          // live, digital

  bool operator==(const TInput&) const = default;
};

struct TGroup {
  std::string Caption;

  bool operator==(const TGroup&) const = default;
};

}  // namespace velnoris
