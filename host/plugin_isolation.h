#pragma once
// How plug-in libraries are run: in this process under the crash guard, or each one in a
// helper process of its own (velnoris-hwl-host beside the program), where a crash, a hang or a
// write past a buffer ends the helper and becomes an error of that call. OpenPluginLibrary
// follows the mode set here; callers see the same PluginLibrary either way.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/plugin_library.h"

namespace velnoris {

// The mode of the libraries opened from now on. In process until the program sets it.
void SetPluginIsolation(bool isolated);
bool PluginIsolation();

struct IsolationOptions {
  std::string helperProgram;          // full path; empty: velnoris-hwl-host beside the program
  uint32_t describeTimeoutMs = 2000;  // the descriptive entries
  uint32_t hardwareTimeoutMs = 10000; // SetActivePortBaseAddr, InitHard, RunTest, ResetHard
  uint32_t readTimeoutMs = 2000;      // ReadValues: this or ten capture intervals, the larger
  uint32_t openTimeoutMs = 10000;     // loading, module initialisation included
  uint32_t closeGraceMs = 1000;       // module finalisation before the helper is killed
  uint32_t slowCallMs = 100;          // a call slower than this calls the wait hook...
  uint32_t waitHookPeriodMs = 50;     // ...this often while it lasts
};

// The helper program the options name: helperProgram, or velnoris-hwl-host in the folder of the
// running program. A start-up that finds no executable file there can tell the user once.
std::string IsolationHelperProgram(const IsolationOptions& options);

// The options of isolated libraries opened from now on.
void SetIsolationOptions(const IsolationOptions& options);
IsolationOptions CurrentIsolationOptions();

// Called with true every waitHookPeriodMs once a call into an isolated library has lasted
// slowCallMs, and with false once when that call has ended (answered or not). The window
// repaints and shows the wait cursor in it; it must run no command and call no plug-in. Set
// it from the thread that calls the plug-ins; an empty function removes it.
using PluginWaitHook = std::function<void(bool stillWaiting)>;
void SetPluginWaitHook(PluginWaitHook hook);
const PluginWaitHook& CurrentPluginWaitHook();

// The two ways of opening a library, whatever the mode; OpenPluginLibrary picks one.
std::shared_ptr<PluginLibrary> OpenInProcessPluginLibrary(const std::string& path, std::string* why = nullptr);
std::shared_ptr<PluginLibrary> OpenIsolatedPluginLibrary(const std::string& path, const IsolationOptions& options,
                                                         std::string* why = nullptr);

}  // namespace velnoris
