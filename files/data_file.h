#pragma once
// Data files (.dat): the samples of every shown series, as text. The same writer serves saved
// data files and automatic record files; the same reader serves Open (replace) and Insert (merge).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velnoris {

struct Core;

// Writes the file atomically; throws Error("Impossible de créer le fichier <path>") on failure,
// leaving any existing file, DataFileName and DataModified unchanged.
void WriteDataFile(Core& core, const std::string& path);
// Reads a file into the chart, replacing (clearFirst) or merging; throws Error on a file that
// cannot be opened or holds no line; a wrong header changes nothing, silently.
void ReadDataFile(Core& core, const std::string& path, bool clearFirst);

struct DataLine { int channel = 0; double time = 0.0; double value = 0.0; };
struct ColorLine { int channel = 0; int32_t color = 0; };
struct TitleLine { int channel = 0; std::string title; };

// The longest caption read from a file; the bytes after it are dropped, so a file of huge
// captions cannot fill the memory (one per series, kept for the whole run).
inline constexpr std::size_t kMaxCaptionBytes = 1024;

bool ParseDataLine(std::string_view line, char decimalSeparator, DataLine& out);
bool ParseColorLine(std::string_view line, ColorLine& out);
// The title is cut at kMaxCaptionBytes.
bool ParseTitleLine(std::string_view line, TitleLine& out);

}  // namespace velnoris
