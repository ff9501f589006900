#pragma once

namespace velnoris {

// The program's version, as the About window and --version show it.
const char* ProgramVersion();

}  // namespace velnoris
