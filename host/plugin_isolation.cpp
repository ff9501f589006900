// The mode switch between in-process and isolated plug-in libraries.
#include "host/plugin_isolation.h"

#include <atomic>
#include <mutex>

namespace velnoris {
namespace {

std::atomic<bool> gIsolated{false};

struct IsolationSettings {
  std::mutex mutex;
  IsolationOptions options;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
IsolationSettings& Settings() {
  static IsolationSettings settings;
  return settings;
}

// No lock guards the hook, unlike the options, which is why the thread that sets it matters.
PluginWaitHook& WaitHook() {
  static PluginWaitHook hook;
  return hook;
}

}  // namespace

void SetPluginIsolation(bool isolated) { gIsolated.store(isolated); }
bool PluginIsolation() { return gIsolated.load(); }

void SetIsolationOptions(const IsolationOptions& options) {
  std::lock_guard<std::mutex> lock(Settings().mutex);
  Settings().options = options;
}

IsolationOptions CurrentIsolationOptions() {
  std::lock_guard<std::mutex> lock(Settings().mutex);
  // The copy is made while the lock is held, so a concurrent SetIsolationOptions cannot leave it
  // half old and half new.
  return Settings().options;
}

void SetPluginWaitHook(PluginWaitHook hook) { WaitHook() = std::move(hook); }
const PluginWaitHook& CurrentPluginWaitHook() { return WaitHook(); }

std::shared_ptr<PluginLibrary> OpenPluginLibrary(const std::string& path, std::string* why) {
  if (PluginIsolation()) return OpenIsolatedPluginLibrary(path, CurrentIsolationOptions(), why);
  return OpenInProcessPluginLibrary(path, why);
}

}  // namespace velnoris
