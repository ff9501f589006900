// Parsing of the numbers of the files and of the user's input, independent of the C locale.
#include <charconv>
#include <cstdint>
#include <string>

#include "common/number_format.h"

namespace velnoris {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hex digits as a 32-bit pattern; nullopt for no digit, a non-hex character or more than 32 bits.
std::optional<uint32_t> ParseHex32(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    const int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<uint64_t>(d);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<double> ParseFloat(std::string_view text, char decimalSeparator) {
  text = TrimBlanks(text);
  // Check the grammar first and copy the number with '.' for from_chars.
  std::string canonical;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (negative) canonical += '-';
  int mantissaDigits = 0;
  int firstSignificant = 0;  // decimal position of the leading non-zero digit, for range errors
  int integerDigits = 0;
  bool seenSeparator = false;
  bool seenNonZero = false;
  int fractionZeros = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++mantissaDigits;
      if (!seenSeparator) ++integerDigits;
      if (c != '0' && !seenNonZero) {
        seenNonZero = true;
        firstSignificant = seenSeparator ? -fractionZeros - 1 : 0;
      }
      if (seenSeparator && !seenNonZero) ++fractionZeros;
      canonical += c;
    } else if (c == decimalSeparator && !seenSeparator) {
      seenSeparator = true;
      canonical += '.';
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return std::nullopt;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    canonical += 'e';
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      canonical += text[i++];
    }
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      canonical += text[i++];
    }
    if (i == start) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0;
  const auto res = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  if (res.ptr != canonical.data() + canonical.size()) return std::nullopt;
  if (res.ec == std::errc::result_out_of_range) {
    // Too small to represent reads as zero; too large has no value.
    const long magnitude = exponent + (firstSignificant < 0 ? firstSignificant : integerDigits);
    if (magnitude > 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  if (res.ec != std::errc{}) return std::nullopt;
  return value;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::optional<uint32_t> hex;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    hex = ParseHex32(text.substr(2));
    if (!hex) return std::nullopt;
  } else if (text.starts_with("$")) {
    hex = ParseHex32(text.substr(1));
    if (!hex) return std::nullopt;
  }
  if (hex) {
    const auto pattern = static_cast<int32_t>(*hex);
    return negative ? static_cast<int32_t>(0u - *hex) : pattern;
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace velnoris
