#pragma once
// The number fields of data-file lines, in forms that need no heap and no locale: the fixed
// form of FormatFixed18 written into a caller's buffer, and the field parsers of the reader.
// They give exactly the results of FormatFixed18 and ParseFloat, only faster.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velnoris {

// Large enough for any fixed form of up to 15 decimals: sign, 18 integer digits, separator.
constexpr std::size_t kFixedFormCapacity = 48;

// Writes FormatFixed18(value, decimals, decimalSeparator) into out (kFixedFormCapacity bytes,
// owned by the caller) and returns its length; 0 when the value has no fixed form (not finite,
// or of magnitude 1e18 or more). decimals must lie in 0..15.
std::size_t FormatFixed18Into(char* out, double value, int decimals, char decimalSeparator);

// ParseFloat(text, decimalSeparator) without its temporary string.
std::optional<double> ParseDataFloat(std::string_view text, char decimalSeparator);

// A signed 32-bit decimal integer: leading blanks, an optional sign, digits, nothing after.
std::optional<int32_t> ParseDecimalInt32(std::string_view text);

}  // namespace velnoris
