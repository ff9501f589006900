#pragma once
// The plug-in host: discovery of the *.hwl files beside the program, loading and binding of one
// library into host.ActivePlugin, and the calls the rest of the program makes into the active
// plug-in. Texts are cp1252. Messages go through the environment's platform.
//
// Errors: RequirePluginLoaded ends the calling command with SilentAbort after its message;
// ReportPluginFault shows its message and rethrows the plug-in's error (velnoris::Error) to the
// general handler.
#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "host/host_environment.h"
#include "host/plugin_types.h"
#include "plugins/common/abi/hwl_abi.h"

namespace velnoris {

// --- Discovery and the list ---
// Rebuilds PluginList from the ordinary files of ProgramDir whose extension is ".hwl" in any
// letter case; leaves ActivePlugin reset.
void ScanPlugins(PluginHost& host, HostEnvironment& env);
// Appends the loaded plug-in's row at its place in the list (sorted by file name).
void AddPluginEntry(PluginHost& host, char decimalSeparator);
// The first row whose file name begins with `fileName`, letter case ignored; -1 when none.
int FindPluginEntry(const PluginHost& host, const std::string& fileName);

// --- The active plug-in record ---
// Loads ProgramDir + the file-name part of `name` (the file is looked up ignoring ASCII case).
// A library that could not be opened (the system refused it, its initialisation crashed or
// hung) gives false with *why, when given, saying so.
bool LoadPlugin(PluginHost& host, HostEnvironment& env, const std::string& name, std::string* why = nullptr);
void UnloadPlugin(PluginHost& host, HostEnvironment& env, bool reset);
void ResetPluginRecord(TPlugin& plugin);
// Returns when a plug-in is loaded; otherwise shows "Aucun plugin ..." and throws SilentAbort.
void RequirePluginLoaded(const PluginHost& host, PlatformServices& platform);
// Looks up the fourteen entries in order, fills the descriptive fields, keeps the seven others.
// A fault of a descriptive entry leaves the record not loaded, *fault (when given) saying why.
void BindEntryPoints(PluginHost& host, std::string* fault = nullptr);

// --- Activation steps (the engine's ActivatePlugin runs them in order) ---
bool ApplyPortAddresses(PluginHost& host, PlatformServices& platform, PortChoice ports);
// False when InitHard is absent, answers 0 or faults; a fault's reason goes to *fault.
bool InitHardware(PluginHost& host, PlatformServices& platform, std::string* fault = nullptr);
// The captions the active plug-in gives the 128 channels: the default names, then its labels for
// its analog and digital capacities. Throws Error when the entry is absent or faults.
std::array<std::string, HWL_LABEL_COUNT> ReadInputLabels(const PluginHost& host,
                                                             PlatformServices& platform);
// Shows firstLine + "\r" + the closing sentence, then rethrows `fault`. Never returns. When
// `plugin`'s library faulted for good, the error rethrown also says how to load it anew.
[[noreturn]] void ReportPluginFault(PlatformServices& platform, const std::string& firstLine,
                                    std::exception_ptr fault, const TPlugin* plugin = nullptr);

// How a plug-in whose library faulted is loaded anew, for the texts that report the fault.
inline constexpr const char* kPluginReloadHint =
    "Pour recharger le plugin : menu Edition, Options..., onglet \"Interface mat\xE9rielle\", "
    "choisir le plugin puis OK.";
// `reason` followed by the reload hint, on a line of its own.
std::string WithReloadHint(const std::string& reason);

// First lines of ReportPluginFault in use.
inline constexpr const char* kPluginTestFailed =
    "La fonction de test interne du plugin a \xE9" "chou\xE9" "e.";
inline constexpr const char* kPluginResetFailed =
    "La fonction de reset mat\xE9riel du plugin a \xE9" "chou\xE9" "e.";

// --- Calls into the active plug-in (the caller has checked Loaded) ---
using AnalogValues = std::array<double, HWL_VALUE_COUNT>;
using DigitalValues = std::array<hwl_flag, HWL_VALUE_COUNT>;
// One scan (last indices 63); true when the call returned with its flag set. A crash, an
// absent entry or a flag 0 all give false, without a message; *why then says what happened.
bool PluginReadValues(PluginHost& host, AnalogValues& analog, DigitalValues& digital,
                      std::string* why = nullptr);
// The flag of RunTest / ResetHard; throws Error when the entry is absent or crashes.
bool PluginRunTest(PluginHost& host);
bool PluginResetHard(PluginHost& host);

// --- Status panels 1 and 2 ---
struct InterfacePanelTexts {
  std::string plugin;  // the file name without folder and extension; empty when none is loaded
  std::string ports;   // "LPT1,COM2"
};
InterfacePanelTexts InterfacePanelsOf(const TPlugin& plugin, PortChoice ports);

}  // namespace velnoris
