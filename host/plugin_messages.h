#pragma once
// The message function the executable exports to its plug-ins (HWL_HOST_MESSAGE_SYMBOL): a
// plug-in's text goes to the registered platform's message box, or to stderr when none is.
#include "hwl_abi.h"

namespace velnoris {

class PlatformServices;

// The plug-in host registers its core's platform before loading a library. The exported C
// function has no context argument, so the target is the one process-wide value outside Core.
void RegisterPluginMessageTarget(PlatformServices* platform);
// Forgets the target if it is `platform` (a core that goes away).
void UnregisterPluginMessageTarget(PlatformServices* platform);

}  // namespace velnoris

extern "C" __attribute__((visibility("default"))) void velnoris_plugin_message(const char* text);
