#pragma once
// The message function the executable exports to its plug-ins (HWL_HOST_MESSAGE_SYMBOL): a
// plug-in's text goes to the registered platform, or to stderr when none is.
//
// A plug-in never waits for a click: its message is queued and the call returns. The queue is
// shown once the command in progress has returned to the event loop, one box at a time; the
// same text arriving again before its box has closed is counted and shown once, followed by
// "(répété N fois)". During a capture no box is shown at all: each message goes to the log
// (stderr) and to the window's status, so that a plug-in cannot hold the capture.
#include <string>

#include "plugins/common/abi/hwl_abi.h"

namespace velnoris {

class PlatformServices;

// The plug-in host registers its core's platform before loading a library. The exported C
// function has no context argument, so the target is the one process-wide value outside Core.
void RegisterPluginMessageTarget(PlatformServices* platform);
// Forgets the target if it is `platform` (a core that goes away); its queue goes with it.
void UnregisterPluginMessageTarget(PlatformServices* platform);

// A capture runs (true) or has ended (false). Set by the capture loop.
void SetPluginMessagesDuringCapture(bool capturing);

// A plug-in's message, as velnoris_plugin_message hands it on: shown, queued or logged.
void PostPluginMessage(const std::string& text);

// The text of one box: `text`, then "(répété N fois)" on a line of its own when it came
// `count` times (N = count - 1).
std::string RepeatedMessageText(const std::string& text, int count);

}  // namespace velnoris

extern "C" __attribute__((visibility("default"))) void velnoris_plugin_message(const char* text);
