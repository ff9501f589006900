#pragma once
// Windows-1252 <-> UTF-8. The core keeps text as cp1252 bytes; only the UI edge converts.
#include <string>
#include <string_view>

namespace velnoris {

// Every byte maps to one code point; the five bytes cp1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to U+0081... as Windows does, so every byte string round-trips.
std::string Cp1252ToUtf8(std::string_view cp1252);
// Code points without a cp1252 byte, and malformed UTF-8 sequences, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace velnoris
