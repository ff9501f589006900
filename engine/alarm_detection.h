#pragma once

namespace velnoris {

struct CaptureState;
struct Core;
class StatusPanels;

// One pass over the channel table per tick: latches InAlarm, counts alarm starts and changes,
// refreshes the alarm panel. The record step that follows (StepRecordWindow) opens a record
// window on any change.
void EvaluateAlarms(Core& core);
// Status panel 3: "Alarmes : %d (%d)" with AlarmTotal and AlarmChanges.
void UpdateAlarmPanel(StatusPanels& panels, const CaptureState& capture);
// "Reset compteur alarmes": AlarmTotal := 0, then UpdateAlarmPanel.
void ActAlarmResetCount(Core& core);

}  // namespace velnoris
