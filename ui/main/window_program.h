#pragma once
// The window program: the start-up order with windows, then the event loop. Returns the exit
// code. The program file is a parameter so that tests can run it in a folder of their own.
#include <string>

namespace velnoris {

int RunWindowProgram(int argc, char** argv, const std::string& programFile);

}  // namespace velnoris
