#pragma once
// Colours as the program stores them: 0x00BBGGRR, or a system colour (top byte 0x80, the index
// of the system colour in the low byte). System colours are drawn with the classic Windows
// default scheme, so a configuration written on Windows looks the same here. No Qt here.
#include <cstdint>

namespace velnoris::series {

// The classic default of system colour `index` as 0x00BBGGRR; black for an unknown index.
uint32_t SystemColorBgr(uint32_t index);
// A stored colour resolved to 0x00BBGGRR.
uint32_t ResolveColorBgr(uint32_t color);

}  // namespace velnoris::series
