#pragma once
// Every command's handler, in one table beside the command table (engine/command_table) and in
// its order: what the main window runs when an action is triggered. A handler acts on the
// scope of the run: the core, the Qt platform, and the main window with the windows it owns.
#include <array>

#include "engine/command_table.h"

namespace velnoris {

struct Core;
class QtPlatformServices;
class TfmMain;

struct CommandScope {
  Core& core;
  QtPlatformServices& platform;
  TfmMain& main;
};

using CommandHandlerFn = void (*)(const CommandScope& scope);

struct CommandBinding {
  CommandId id;
  CommandHandlerFn run;
};

extern const std::array<CommandBinding, kCommandCount> kCommandBindings;

// Gives the window every handler of the table, and the legend click the input configuration
// dialog that "Configuration des entrées..." opens.
void BindCommands(TfmMain& main, Core& core, QtPlatformServices& platform);

}  // namespace velnoris
