#pragma once
// The input configuration commands of the main window: loading and saving a configuration file
// into and from the channel table, the question about a modified configuration, and the four
// commands New, Open, Save and Save As. Loads and saves show the progress window and the wait
// cursor, and hide both in every case.
#include <string>

#include "common/platform_services.h"

namespace velnoris {

struct Core;

// Reads `path` into the groups and the channel table. The plug-in the file names is activated
// when a file of that name (letter case ignored) lies in the program folder; its folder in the
// file does not count, and a library elsewhere is never loaded. Then, under the capacities now
// active, every inactive input is disabled and given its default caption, and every active one
// takes its section. On success ConfigFileName = path and ConfigModified = false.
// Throws Error when the file cannot be read or holds a float that does not parse: the file is
// read whole before anything changes, so the channel table, the plug-in and the file state are
// then as they were. An activation that ends in an error (after the plug-in's own message) ends
// the load there, the file state unchanged.
void LoadInputConfig(Core& core, const std::string& path);

// Writes the active plug-in, the ports, the groups and the active inputs to `path`; on success
// ConfigFileName = path and ConfigModified = false. Throws Error("Impossible d'écrire dans
// <path>") when the file cannot be written; the file on disk and the file state then stay as
// they were.
void SaveInputConfig(Core& core, const std::string& path);

// "La configuration actuelle des entrées a été modifiée. Voulez-vous sauvegarder ... ?" (naming
// ConfigFileName when that file exists). Yes runs ActConfigSave and answers Yes; No answers No;
// Cancel ends the calling command (SilentAbort).
Answer AskSaveConfig(Core& core);
// The configuration question of the closing rules (QueryClose's askSaveConfig): as
// AskSaveConfig, but Cancel answers false instead of ending the command. A save dialog cancelled
// after Yes saves nothing and closing goes on (true).
bool AskSaveConfigBeforeClose(Core& core);

// New: after the question when the configuration is modified, the groups and inputs go back to
// the defaults of the active plug-in (its labels, enabling and colours; limits, alarm settings
// and full scales cleared as at start-up), with no file name and not modified; the series are
// rebuilt, their points kept.
void ActConfigNew(Core& core);
// What Open does with its file, also for the command line's --config: the file is loaded, then
// the chart is cleared, its series rebuilt from the inputs now enabled, repainted and given a
// start marker. A load that fails leaves the chart as it was.
void OpenInputConfig(Core& core, const std::string& path);
// Open: the chosen file goes to OpenInputConfig. No question about unsaved changes is asked
// first.
void ActConfigOpen(Core& core);
// Save: to ConfigFileName when that file exists, otherwise as Save As.
void ActConfigSave(Core& core);
// Save As: the save dialog (which asks before replacing a file), then SaveInputConfig.
void ActConfigSaveAs(Core& core);

inline constexpr const char* kConfigFileFilter = "Fichiers de config. (*.hwc)|*.hwc";

}  // namespace velnoris
