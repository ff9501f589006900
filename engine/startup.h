#pragma once
// The program's start-up order and its closing step, without the windows: a window build calls
// the two start-up halves around the creation of its windows, the headless program calls
// RunStartUp. The program file is a parameter so that tests can run the sequence in a folder
// of their own.
#include <string>

namespace velnoris {

class PlatformServices;
struct ProgramPaths;
struct TAppSettings;
struct Core;
struct FileLayout;

// The plug-in chosen when no settings file exists yet.
inline constexpr const char* kFirstStartPlugin = "_Simulation.hwl";

// The layout, and ProgramDir (its plug-in folder), SettingsFile and RecordsDir taken from it.
void DeriveProgramPaths(ProgramPaths& paths, const FileLayout& layout);

// Paths (the layout of the program file; settings and records folders created when missing, a
// failure is reported and start-up goes on; the settings without a file choose the simulation
// plug-in), file
// state, settings, port table, channel defaults, series styles, status panels and the commands
// of the idle state.
void StartUpBeforeWindows(Core& core, const std::string& programFile);
// PluginIsolation of the settings applied to the libraries opened from now on.
void ApplyPluginIsolation(const TAppSettings& settings, const ProgramPaths& paths,
                          PlatformServices& platform);

// The saved plug-in is set aside, the plug-ins of ProgramDir are discovered and the saved one is
// activated, then the series are re-initialised. An activation that ends in a silent abort or an
// error (reported in the general error box) leaves the program running without a plug-in.
void StartUpPlugin(Core& core);

// Both halves, for a program without windows.
void RunStartUp(Core& core, const std::string& programFile);

// The closing step once closing is allowed: the settings file is written (window placements are
// the window's to save before). Throws Error when the file cannot be written.
void RunClosingStep(Core& core);

}  // namespace velnoris
