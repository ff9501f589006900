#pragma once
#include <string>

namespace velnoris {

struct Core;

// The title: "Acquisition de données A / D - <file name without folder>".
void UpdateWindowCaption(Core& core, const std::string& fileName);

}  // namespace velnoris
