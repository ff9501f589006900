// The C function plug-ins call with a message. In a file of its own, so that a program that
// brings its own (a test of the port-access layer) links without this one.
#include "host/plugin_messages.h"

// Called from plug-in code through the C ABI: nothing may escape.
extern "C" __attribute__((visibility("default"), used)) void velnoris_plugin_message(const char* text) {
  try {
    velnoris::PostPluginMessage(text ? text : "");
  } catch (...) {
  }
}
