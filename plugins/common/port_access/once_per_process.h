#pragma once
// Remembers, for the whole process, which texts were already told. Each plug-in library has
// its own copy of this code and its own variables, and is unloaded and loaded again as the
// host scans and activates plug-ins, so the memory lives where every copy finds it and no
// unload loses it: in one environment variable of the process, holding its process id (a
// child that inherits the variable starts afresh) and a hash of each text told.
#include <string_view>

namespace hwl {

// True the first time a text is seen in this process, false afterwards. Once a few hundred
// texts are remembered, new ones are always reported as first seen.
bool FirstTimeInProcess(std::string_view text);

}  // namespace hwl
