#pragma once
// File-name rules of the plug-in folder: names compare ignoring ASCII letter case, as they do on
// the system the plug-in files and saved settings come from.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnoris {

// The order of the plug-in list: bytes compared with ASCII letters folded to lower case, so
// "_SIMULATION.HWL" comes before "MIRAVEL.HWL" as in the system's sorted lists.
bool PluginNameLess(std::string_view a, std::string_view b);

// The name on disk of the ordinary file in `folder` whose name equals `fileName` ignoring ASCII
// case (an exact match preferred); nullopt when there is none. `folder` ends with "/".
std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& fileName);
// The names of the ordinary files in `folder` ending in ".hwl" in any case, in PluginNameLess
// order (ties by bytes). Empty when the folder cannot be read.
std::vector<std::string> ListPluginFiles(const std::string& folder);

}  // namespace velnoris
