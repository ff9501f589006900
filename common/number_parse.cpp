// Parsing of the numbers of the files and of the user's input, independent of the C locale.
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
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

// The general path: the grammar checked, then the standard conversion of a copy.
std::optional<double> ExactParseFloat(std::string_view text, char decimalSeparator) {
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

}  // namespace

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

namespace {

constexpr std::array<double, 23> kExactPow10 = [] {
  std::array<double, 23> t{};
  double v = 1;
  for (auto& x : t) x = v, v *= 10;
  return t;
}();

// Where long double carries a 64-bit mantissa (x86), 10^0 to 10^27 are exact in it.
constexpr bool kWideLongDouble = std::numeric_limits<long double>::digits == 64;
constexpr int kMaxWidePow10 = 27;
constexpr std::array<long double, kMaxWidePow10 + 1> kWidePow10 = [] {
  std::array<long double, kMaxWidePow10 + 1> t{};
  long double v = 1;
  for (auto& x : t) x = v, v *= 10;
  return t;
}();

// mantissa * 10^e (|e| <= 27) for mantissas of up to 19 digits, the time fields of every data
// line. The operation is rounded once to 64 bits, then to 53: this double rounding errs only
// when the 64-bit result falls exactly halfway between two doubles (its 11 extra bits are
// 10000000000), and then the caller takes the slow path.
std::optional<double> WideDecimal(uint64_t mantissa, long e) {
  if constexpr (!kWideLongDouble) {
    return std::nullopt;
  } else {
    if (e < -kMaxWidePow10 || e > kMaxWidePow10) return std::nullopt;
    const auto m = static_cast<long double>(mantissa);
    const long double x = e >= 0 ? m * kWidePow10[static_cast<std::size_t>(e)]
                                 : m / kWidePow10[static_cast<std::size_t>(-e)];
    uint64_t significand = 0;  // the explicit 64-bit significand of the x87 format
    std::memcpy(&significand, &x, sizeof significand);
    if ((significand & 0x7FF) == 0x400) return std::nullopt;
    return static_cast<double>(x);
  }
}

}  // namespace

std::optional<double> ParseFloat(std::string_view text, char decimalSeparator) {
  const std::string_view trimmed = TrimBlanks(text);
  const char* p = trimmed.data();
  const char* const end = p + trimmed.size();

  // Grammar: [sign] digits with at most one separator (one digit at least) [e [sign] digits].
  // The first 19 digits from the first non-zero one make an integer: the number is mantissa *
  // 10^(scale + exponent part). Zeros past the 19 digits only scale it; any other digit there
  // leaves the number to the general parser.
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint64_t mantissa = 0;
  int significant = 0, scale = 0;
  bool tooLong = false;
  auto take = [&](char c) {
    const auto digit = static_cast<uint64_t>(c - '0');
    if (significant < 19) {
      mantissa = mantissa * 10 + digit;
      significant += mantissa != 0;
    } else {
      tooLong |= digit != 0;
      ++scale;
    }
  };
  const char* const integerStart = p;
  while (p < end && IsDigit(*p)) take(*p++);
  auto mantissaDigits = p - integerStart;
  if (p < end && *p == decimalSeparator) {
    const char* const fractionStart = ++p;
    while (p < end && IsDigit(*p)) take(*p++);
    scale -= static_cast<int>(p - fractionStart);
    mantissaDigits += p - fractionStart;
  }
  if (mantissaDigits == 0) return std::nullopt;
  long exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negativeExponent = false;
    if (p < end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
    const char* const start = p;
    for (; p < end && IsDigit(*p); ++p) {
      if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
    }
    if (p == start) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (p != end) return std::nullopt;

  if (!tooLong) {
    if (mantissa == 0) return negative ? -0.0 : 0.0;
    // Up to 15 digits and a power of ten up to 10^22 are both exact doubles: one correctly
    // rounded multiplication or division gives the nearest double.
    const long e = scale + exponent;
    if (significant <= 15 && e >= -22 && e <= 22) {
      const double m = static_cast<double>(mantissa);
      const double v = e >= 0 ? m * kExactPow10[static_cast<std::size_t>(e)]
                              : m / kExactPow10[static_cast<std::size_t>(-e)];
      return negative ? -v : v;
    }
    if (const auto wide = WideDecimal(mantissa, e)) return negative ? -*wide : *wide;
  }
  return ExactParseFloat(text, decimalSeparator);
}

std::optional<int32_t> ParseDecimalInt32(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > (int64_t{1} << 31)) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace velnoris
