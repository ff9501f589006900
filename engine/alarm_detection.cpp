#include "engine/alarm_detection.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/wrapping_count.h"
#include "engine/core.h"

namespace velnoris {

namespace {

// Whether the input's reading is outside its nominal condition. "!(v >= Min)" makes a value that
// is not a number an alarm; a value equal to a limit is nominal; Min > Max puts every value in
// alarm.
bool ConditionIsAlarm(int channel, const TInput& input) {
  if (channel < kFirstDigitalChannel) {
    const double v = input.ActualValue;
    return !(v >= input.MinLimit) || v > input.MaxLimit;
  }
  return input.ActualState != input.NominalStateIsOn;
}

}  // namespace

void EvaluateAlarms(Core& core) {
  CaptureState& capture = core.capture;
  capture.AlarmChanges = 0;
  const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);

  for (int c = 0; c < kChannelCount; ++c) {
    TInput& input = core.channels.Inputs[static_cast<std::size_t>(c)];
    if (!IsInputActive(c, ranges) || input.InputEnabled == 0 || input.StartAlarmEnabled == 0) {
      continue;  // the latch keeps its value
    }
    // The latch is the only memory: the condition is compared with it, not with the last reading.
    const bool alarm = ConditionIsAlarm(c, input);
    const bool latched = input.InAlarm != 0;
    if (alarm != latched) capture.AlarmChanges = Incremented(capture.AlarmChanges);
    if (alarm && !latched) {
      capture.AlarmTotal = Incremented(capture.AlarmTotal);
      input.InAlarm = 1;
      PublishAlarmChange(core, c, true);
    } else if (!alarm && latched) {
      input.InAlarm = 0;
      PublishAlarmChange(core, c, false);
    }
  }

  UpdateAlarmPanel(core.statusPanels, capture);
}

// "Alarmes : %d (%d)", written without printf: it runs on every tick.
void UpdateAlarmPanel(StatusPanels& panels, const CaptureState& capture) {
  constexpr std::string_view kLabel = "Alarmes : ";
  char text[64];
  char* p = std::copy(kLabel.begin(), kLabel.end(), text);
  p = std::to_chars(p, text + 24, capture.AlarmTotal).ptr;  // 11 characters at most
  p = std::copy_n(" (", 2, p);
  p = std::to_chars(p, text + 48, capture.AlarmChanges).ptr;
  *p++ = ')';
  panels.Set(StatusPanel::Alarms, std::string_view(text, static_cast<std::size_t>(p - text)));
}

void ActAlarmResetCount(Core& core) {
  core.capture.AlarmTotal = 0;
  UpdateAlarmPanel(core.statusPanels, core.capture);
}

}  // namespace velnoris
