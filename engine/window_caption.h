#pragma once
#include <string>

namespace velnoris {

class PlatformServices;

// The title: "Acquisition de données A / D - <file name without folder>".
void UpdateWindowCaption(std::string& windowCaption, PlatformServices& platform,
                         const std::string& fileName);

}  // namespace velnoris
