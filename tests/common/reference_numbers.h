#pragma once
// Slow, obviously right references for the number forms: the fixed form from the exact decimal
// expansion of the double, and the float grammar by a regular expression with the standard
// conversion behind it. The program's fast forms must agree with them everywhere.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace velnoris::test_support {

inline std::string Round18ThenCut(double value, int decimals) {
  char buf[1200];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 1080);
  std::string text(buf, res.ptr);
  const std::size_t point = text.find('.');
  std::string digits = text.substr(0, point) + text.substr(point + 1);
  std::size_t intDigits = point;
  auto roundAt = [&](std::size_t keep) {  // keep digits [0, keep), round on digits[keep]
    const bool up = keep < digits.size() && digits[keep] >= '5';
    for (std::size_t i = keep; i < digits.size(); ++i) digits[i] = '0';
    if (!up) return;
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++intDigits;
    } else {
      ++digits[i - 1];
    }
  };
  const std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos) roundAt(first + 18);
  roundAt(intDigits + static_cast<std::size_t>(decimals));
  std::string integer = digits.substr(0, intDigits);
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  std::string out = integer;
  if (decimals > 0) out += "." + digits.substr(intDigits, static_cast<std::size_t>(decimals));
  if (value < 0 && out.find_first_not_of("0.") != std::string::npos) out = "-" + out;
  return out;
}

// [blanks] [sign] digits with at most one separator (a digit at least) [e [sign] digits] [blanks];
// a magnitude too small to represent reads as zero, too large has no value.
inline std::optional<double> ReferenceParseFloat(std::string_view text, char separator) {
  static const std::regex kDot(R"(^[ \t]*([+-]?)([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?[ \t]*$)");
  std::string canonical(text);
  if (separator == ',') {
    if (canonical.find('.') != std::string::npos) return std::nullopt;
    std::replace(canonical.begin(), canonical.end(), ',', '.');
  } else if (canonical.find(',') != std::string::npos) {
    return std::nullopt;
  }
  std::smatch m;
  if (!std::regex_match(canonical, m, kDot)) return std::nullopt;
  const std::string number = (m[1].str() == "-" ? "-" : "") + m[2].str() + m[3].str();
  double value = 0;
  const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars says out of range both ways: tell them apart by the decimal exponent.
    const double probe = std::strtod(number.c_str(), nullptr);
    if (std::isinf(probe)) return std::nullopt;
    return m[1].str() == "-" ? -0.0 : 0.0;
  }
  if (res.ec != std::errc{} || res.ptr != number.data() + number.size()) return std::nullopt;
  return value;
}

}  // namespace velnoris::test_support
