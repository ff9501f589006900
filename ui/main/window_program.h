#pragma once
// The window program: the start-up order with windows, then the event loop. Returns the exit
// code. The program file is a parameter so that tests can run it in a folder of their own.
#include <string>
#include <vector>

namespace velnoris {

// `files`: the command line's files, opened once the start-up is done, or handed to the window
// already running (this start then ends with 0).
int RunWindowProgram(int argc, char** argv, const std::string& programFile,
                     const std::vector<std::string>& files = {});

}  // namespace velnoris
