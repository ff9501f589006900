#include "engine/alarm_detection.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/auto_record.h"
#include "engine/core.h"

namespace velnoris {

namespace {

// Counters are signed 32-bit; a run long enough to pass 2^31 wraps instead of overflowing.
int32_t Incremented(int32_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
}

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

  // The window's tick count advances before the inputs are examined, so the tick that opens a
  // window does not count itself.
  TAutoRecordToDisk& record = capture.AutoRecordToDisk;
  if (record.Active != 0) record.Count = Incremented(record.Count);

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
    } else if (!alarm && latched) {
      input.InAlarm = 0;
    }
  }

  // A change opens a window when none is open; an open window keeps its count.
  if (capture.AlarmChanges > 0) record.Active = 1;

  UpdateAlarmPanel(core.statusPanels, capture);
  UpdateRecordPanel(core.statusPanels, capture);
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
