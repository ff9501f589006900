#pragma once
// The window program: the start-up order with windows, then the event loop. Returns the exit
// code. The program file is a parameter so that tests can run it in a folder of their own.
#include <optional>
#include <string>
#include <vector>

namespace velnoris {

// configFile: an input configuration opened once the plug-in is active, as "Ouvrir fichier de
// configuration..." opens it (the command line's --config). `files`: the command line's files,
// opened after it, or handed to the window already running (this start then ends with 0).
int RunWindowProgram(int argc, char** argv, const std::string& programFile,
                     const std::optional<std::string>& configFile = std::nullopt,
                     const std::vector<std::string>& files = {});

}  // namespace velnoris
