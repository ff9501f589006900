/*
 * Routes message text from plug-in code to the registered platform, or to stderr when none is
 * registered or its ShowMessage throws. The target is one atomic pointer, not owned here, so a
 * platform has to be unregistered before it is destroyed.
 */
#include "host/plugin_messages.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>

#include "common/platform_services.h"

namespace velnoris {
namespace {

std::atomic<PlatformServices*> gMessageTarget{nullptr};

}  // namespace

void RegisterPluginMessageTarget(PlatformServices* platform) { gMessageTarget.store(platform); }

void UnregisterPluginMessageTarget(PlatformServices* platform) {
  // Cleared only if still the target, in one atomic step, so a later registration by another core
  // survives.
  PlatformServices* expected = platform;
  gMessageTarget.compare_exchange_strong(expected, nullptr);
}

}  // namespace velnoris

// Called from plug-in code through the C ABI: nothing may escape.
extern "C" __attribute__((visibility("default"), used)) void velnoris_plugin_message(const char* text) {
  const char* shown = text ? text : "";
  velnoris::PlatformServices* platform = velnoris::gMessageTarget.load();
  if (platform != nullptr) {
    try {
      platform->ShowMessage(shown);
      return;
    } catch (...) {
    }
  }
  std::fprintf(stderr, "%s\n", shown);
}
