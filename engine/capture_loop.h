#pragma once
#include <string_view>

namespace velnoris {

struct CaptureState;
struct ContinuousLog;
struct Core;
class StatusPanels;

// Start command (F9): runs the capture inside the call and returns when it has ended.
void ActCaptureStart(Core& core);
// Stop command (F10): requests the end of the capture; writes an open record window at once.
void ActCaptureStop(Core& core);
// One ReadValues call of the bound plug-in copied into the channel table; stops on failure.
void ReadInputs(Core& core);
// Status panel 0: ">", " >", "  >", "   >" cycling once per tick.
void UpdateRunIndicator(StatusPanels& panels);
// Status panel 5: capture state text, then what the log and the publisher have to say.
void UpdateCaptureStatePanel(StatusPanels& panels, const CaptureState& capture,
                             const ContinuousLog& log, std::string_view publishingNote);

}  // namespace velnoris
