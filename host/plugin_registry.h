#pragma once
// The plug-in host: discovery of the *.hwl files beside the program, loading and binding of one
// library into core.host.ActivePlugin, activation, and the calls the rest of the program makes
// into the active plug-in. Texts are cp1252. Messages go through core.platform.
//
// Errors: RequirePluginLoaded ends the calling command with SilentAbort after its message;
// ReportPluginFault shows its message and rethrows the plug-in's error (velnoris::Error) to the
// general handler. Both can come out of ActivatePlugin; a caller at start-up catches them.
#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "hwl_abi.h"

namespace velnoris {

struct Core;

// --- Discovery and the list ---
// Rebuilds PluginList from the ordinary files of ProgramDir whose extension is ".hwl" in any
// letter case; leaves ActivePlugin reset.
void ScanPlugins(Core& core);
// Appends the loaded plug-in's row at its place in the list (sorted by file name).
void AddPluginEntry(Core& core);
// The first row whose file name begins with `fileName`, letter case ignored; -1 when none.
int FindPluginEntry(const Core& core, const std::string& fileName);

// --- The active plug-in record ---
// Loads ProgramDir + the file-name part of `name` (the file is looked up ignoring ASCII case).
bool LoadPlugin(Core& core, const std::string& name);
void UnloadPlugin(Core& core, bool reset);
void ResetPluginRecord(Core& core);
// Returns when a plug-in is loaded; otherwise shows "Aucun plugin ..." and throws SilentAbort.
void RequirePluginLoaded(Core& core);
// Looks up the fourteen entries in order, fills the descriptive fields, keeps the seven others.
void BindEntryPoints(Core& core);

// --- Activation ---
// `text` is a path, a file name or an interface-list entry "NAME.HWL - description".
void ActivatePlugin(Core& core, const std::string& text);
bool ApplyPortAddresses(Core& core);
bool InitHardware(Core& core);
void LoadInputLabels(Core& core);
// Shows firstLine + "\r" + the closing sentence, then rethrows `fault`. Never returns.
[[noreturn]] void ReportPluginFault(Core& core, const std::string& firstLine,
                                    std::exception_ptr fault);

// First lines of ReportPluginFault in use.
inline constexpr const char* kPluginTestFailed =
    "La fonction de test interne du plugin a \xE9" "chou\xE9" "e.";
inline constexpr const char* kPluginResetFailed =
    "La fonction de reset mat\xE9riel du plugin a \xE9" "chou\xE9" "e.";

// --- Calls into the active plug-in (the caller has checked Loaded) ---
using AnalogValues = std::array<double, HWL_VALUE_COUNT>;
using DigitalValues = std::array<hwl_flag, HWL_VALUE_COUNT>;
// One scan (last indices 63); true when the call returned with its flag set. A crash, an
// absent entry or a flag 0 all give false, without a message.
bool PluginReadValues(Core& core, AnalogValues& analog, DigitalValues& digital);
// The flag of RunTest / ResetHard; throws Error when the entry is absent or crashes.
bool PluginRunTest(Core& core);
bool PluginResetHard(Core& core);

// --- Status panels 1 and 2 ---
void UpdateInterfacePanels(Core& core);

}  // namespace velnoris
