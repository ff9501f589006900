// The three kinds of line after the header of a data file.
#include <optional>
#include <string_view>

#include "files/data_file.h"
#include "common/number_format.h"

namespace velnoris {
namespace {

constexpr std::size_t kKeyPrefixLength = 6;  // "COLOR_" or "TITLE_"

// "<channel>=<rest>" after the 6-character prefix: the channel is the text before the first
// "=", read as a decimal integer with leading blanks.
bool SplitKeyLine(std::string_view line, int& channel, std::string_view& rest) {
  // Only the length of the prefix is checked; the caller has already chosen the kind of line by
  // its text.
  if (line.size() < kKeyPrefixLength) return false;
  line.remove_prefix(kKeyPrefixLength);
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  const auto number = ParseDecimalInt32(line.substr(0, eq));
  if (!number) return false;
  channel = *number;
  // Later "=" signs stay in the rest: "TITLE_ 64=A=B" gives channel 64 and "A=B".
  rest = line.substr(eq + 1);
  return true;
}

// A time or value field. A file keeps the decimal separator of the machine that wrote it, and
// ";" alone separates the fields, so a "," or a "." in a number can only be its decimal point:
// the field is read with whichever of the two it holds.
std::optional<double> ParseDataField(std::string_view field, char userSeparator) {
  const char other = userSeparator == ',' ? '.' : ',';
  return ParseFloat(field, field.find(other) == std::string_view::npos ? userSeparator : other);
}

}  // namespace

bool ParseDataLine(std::string_view line, char decimalSeparator, DataLine& out) {
  const std::size_t end1 = line.find(';');
  if (end1 == std::string_view::npos) return false;
  const std::size_t end2 = line.find(';', end1 + 1);
  if (end2 == std::string_view::npos) return false;
  const std::size_t end3 = line.find(';', end2 + 1);
  if (end3 == std::string_view::npos) return false;

  const auto channel = ParseDecimalInt32(line.substr(0, end1));
  if (!channel) return false;
  const auto time = ParseDataField(line.substr(end1 + 1, end2 - end1 - 1), decimalSeparator);
  if (!time) return false;
  const auto value = ParseDataField(line.substr(end2 + 1, end3 - end2 - 1), decimalSeparator);
  if (!value) return false;
  out.channel = *channel;
  out.time = *time;
  out.value = *value;
  return true;
}

// The number is signed because the data file writer casts the unsigned colour to int32_t:
// 4294967295 is stored as -1, and the reader casts it back.
bool ParseColorLine(std::string_view line, ColorLine& out) {
  int channel = 0;
  std::string_view rest;
  if (!SplitKeyLine(line, channel, rest)) return false;
  const auto color = ParseDecimalInt32(rest);
  if (!color) return false;
  out.channel = channel;
  out.color = *color;
  return true;
}

// An empty title is accepted and still counts as a title. Assigning into `out` lets a caller that
// reuses it keep the string's memory from line to line.
bool ParseTitleLine(std::string_view line, TitleLine& out) {
  int channel = 0;
  std::string_view rest;
  if (!SplitKeyLine(line, channel, rest)) return false;
  out.channel = channel;
  out.title.assign(rest.substr(0, kMaxCaptionBytes));
  return true;
}

}  // namespace velnoris
