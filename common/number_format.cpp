/*
 * Turns doubles into short decimal text and holds two string helpers. FormatGeneral takes digits
 * and exponent from one rounded scientific conversion and places the separator itself, so the
 * process locale has no effect on it, while StrPrintf formats through vsnprintf, which follows
 * that locale.
 */
#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace velnoris {
namespace {

// Plain notation for decimal exponents -4 .. 14, scientific outside.
constexpr int kLowestPlainExponent = -4;
constexpr int kHighestPlainExponent = 14;

}  // namespace

std::string FormatGeneral(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  // 15 significant digits, correctly rounded: "d.dddddddddddddde[+-]XX".
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Read after rounding: 999999999999999.9 has become 1.00000000000000e+15 here, so it is written
  // as 1E15.
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

  std::string out = value < 0 ? "-" : "";
  if (exponent < kLowestPlainExponent || exponent > kHighestPlainExponent) {
    out += digits[0];
    if (digits.size() > 1) {
      out += decimalSeparator;
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
  }
  if (exponent < 0) {
    out += '0';
    out += decimalSeparator;
    // 0.00123 has digits 123 and exponent -3, so two zeros follow the separator.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
  // Puts back the integer zeros stripped above: 1500 has digits 15 and exponent 3, so two zeros
  // are appended.
  if (digits.size() <= integerDigits) {
    out += digits;
    out.append(integerDigits - digits.size(), '0');
  } else {
    out.append(digits, 0, integerDigits);
    out += decimalSeparator;
    out.append(digits, integerDigits);
  }
  return out;
}

std::string NormalizeDecimalSeparator(std::string_view text, char decimalSeparator) {
  // For a separator other than ',' it is the commas that get replaced.
  const char other = decimalSeparator == ',' ? '.' : ',';
  std::string out(text);
  for (char& c : out) {
    if (c == other) c = decimalSeparator;
  }
  return out;
}

std::string StrPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, so a second pass needs its own list.
  va_list copy;
  va_copy(copy, args);
  char small[256];
  const int needed = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string out;
  if (needed < 0) {
    va_end(copy);
    return out;
  }
  if (static_cast<std::size_t>(needed) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(needed));
  } else {
    // One extra byte for the terminating null, which the last resize drops.
    out.resize(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(out.data(), out.size(), format, copy);
    out.resize(static_cast<std::size_t>(needed));
  }
  va_end(copy);
  return out;
}

}  // namespace velnoris
