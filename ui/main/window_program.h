#pragma once
// The window program: the start-up order with windows, then the event loop. Returns the exit
// code. The program file is a parameter so that tests can run it in a folder of their own.
#include <optional>
#include <string>

namespace velnoris {

// configFile: an input configuration opened once the plug-in is active, as "Ouvrir fichier de
// configuration..." opens it (the command line's --config).
int RunWindowProgram(int argc, char** argv, const std::string& programFile,
                     const std::optional<std::string>& configFile = std::nullopt);

}  // namespace velnoris
