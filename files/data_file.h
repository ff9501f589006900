#pragma once
// Data files (.dat): the samples of every shown series, as text. The same writer serves saved
// data files and automatic record files; the same reader serves Open (replace) and Insert
// (merge). Both work on the series store and a small description of the inputs; what a command
// does around them (the file name, the modified flag, the caption) is the engine's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "series/chart_series.h"
#include "common/atomic_file.h"
#include "common/number_format.h"

namespace velnoris {

// A shown series as a data file carries it: its input's colour and caption, and the lane that
// the writer subtracts from every stored value.
struct ShownInput {
  int channel = 0;
  uint32_t color = 0;
  std::string caption;  // cp1252
  int lane = 0;
};

// Writes the file atomically; throws Error("Impossible de créer le fichier <path>") on failure,
// leaving any existing file unchanged. `shown` lists the shown series in ascending channel order.
void WriteSeriesDataFile(const std::string& path, const series::ChartSeries& series,
                         const std::vector<ShownInput>& shown, char decimalSeparator,
                         const std::function<void(int percent)>& progress = nullptr);

// The content of a data file written into an opened atomic writer, which the caller commits;
// false when a write failed.
bool WriteSeriesData(AtomicFileWriter& file, const series::ChartSeries& series,
                     const std::vector<ShownInput>& shown, char decimalSeparator,
                     const std::function<void(int percent)>& progress = nullptr);
// The same content from snapshots of the series (the record files, written on a thread of
// their own while the capture goes on).
bool WriteSeriesData(AtomicFileWriter& file, const series::SeriesSnapshots& series,
                     const std::vector<ShownInput>& shown, char decimalSeparator);
// The first lines of a data file describing `shown`: the header, the colour and the title lines
// (a continuous log file starts so, its data lines follow as the samples come).
std::string DataFileHeaderText(const std::vector<ShownInput>& shown);
// Room enough for any data line.
inline constexpr std::size_t kLongestDataLine = 4 + 2 * kFixedFormCapacity + 5;
// One data line "<channel>;<time>;<value>;" with its CR LF, written into out (at least
// kLongestDataLine bytes); its length returned.
std::size_t FormatDataLine(char* out, int channel, double time, double value, char decimalSeparator);
// "Impossible de créer le fichier <path>".
std::string DataFileWriteFailure(const std::string& path);

// What a read learnt of the inputs, channel by channel.
struct DataFileInputs {
  std::array<uint32_t, series::kSeriesCount> colors{};  // in: the inputs' colours; out: as the file set them
  std::array<bool, series::kSeriesCount> shown{};       // a data line of the channel was read
  std::array<bool, series::kSeriesCount> titled{};      // a title line set titles[channel]
  std::array<std::string, series::kSeriesCount> titles;
};

using DataFileProgress = std::function<void(int percent)>;

enum class DataFileReadResult {
  WrongHeader,  // nothing changed
  Complete,
  Failed,       // the system refused a read after the header: what was read stays
  Cancelled,    // the user cancelled while the file was scanned: nothing changed
};

// How a read is done. A file of at least parallelFrom bytes is read on `threads` threads in
// chunks of about chunkBytes (0: the machine's processors, at most 12; chunks of 4 MiB), with a
// Cancel while it is scanned; a smaller one line by line.
struct DataFileReadControl {
  uint64_t parallelFrom = uint64_t{8} << 20;
  unsigned threads = 0;
  std::size_t chunkBytes = 0;
  std::function<bool()> cancelled;  // asked now and then; true: stop and change nothing
  std::function<void(bool)> cancellable;  // told when a cancel becomes possible, and no longer
};

// Reads a file into the series. Throws Error when the file cannot be opened, is empty, or a read
// fails before the header (nothing changed then). Once the header is right, beforeChange runs,
// every series is hidden, and the lines are applied.
// `progress`, when given, is told the share of the file read (0 to 100) every few thousand lines.
DataFileReadResult ReadSeriesDataFile(const std::string& path, char decimalSeparator,
                                      series::ChartSeries& series, DataFileInputs& inputs,
                                      const std::function<void()>& beforeChange,
                                      const DataFileProgress& progress = nullptr,
                                      const DataFileReadControl& control = {});
// True when the file's first line is the header of a data file; throws as ReadSeriesDataFile
// does when the file cannot be opened or read or is empty. Nothing is changed.
bool HasDataFileHeader(const std::string& path);
// The error of a read that failed after the header.
std::string DataFileReadFailure(const std::string& path);

struct DataLine { int channel = 0; double time = 0.0; double value = 0.0; };
struct ColorLine { int channel = 0; int32_t color = 0; };
struct TitleLine { int channel = 0; std::string title; };

// The longest caption read from a file; the bytes after it are dropped, so a file of huge
// captions cannot fill the memory (one per series, kept for the whole run).
inline constexpr std::size_t kMaxCaptionBytes = 1024;

// The time and value fields are read under either decimal separator, "." or ",": a file
// written under one locale opens under the other. decimalSeparator (the user's) is the one
// tried first.
bool ParseDataLine(std::string_view line, char decimalSeparator, DataLine& out);
bool ParseColorLine(std::string_view line, ColorLine& out);
// The title is cut at kMaxCaptionBytes.
bool ParseTitleLine(std::string_view line, TitleLine& out);

}  // namespace velnoris
