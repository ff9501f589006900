/*
 * Checks ParseInt32 and ParseFloat against tables that pair an input text with the value it must
 * give, std::nullopt marking a text that must be rejected. The loops use EXPECT_EQ, so a failing
 * row is printed with its text in quotes and the remaining rows still run. Doubles are compared
 * with ==, so a row holds the exact double expected, and the sign of zero, which == ignores, has a
 * test of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "common/number_format.h"

namespace velnoris {
namespace {

struct IntCase {
  const char* text;
  std::optional<int32_t> expected;
};

// Hexadecimal digits fill a 32-bit pattern while decimal digits must fit the signed range:
// 0X80000000 gives the smallest int32_t, but 2147483648, the same magnitude, is rejected. A minus
// before the dollar sign negates the result, so -$FF is -255.
TEST(ParseInt32, SettingsValuesAndEdges) {
  const IntCase cases[] = {
      // values met in the settings and configuration files
      {"0x278", 632},
      {"$FF", 255},
      {"66552", 66552},
      {"-5", -5},
      {"yes", std::nullopt},
      {"2", 2},
      {"abc", std::nullopt},
      {" 7 ", 7},
      // decimal forms
      {"+5", 5},
      {"\t-12\t", -12},
      {"0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      // hexadecimal forms: the 32-bit pattern
      {"$FFFFFFFF", -1},
      {"0X80000000", std::numeric_limits<int32_t>::min()},
      {"0x7fffffff", 2147483647},
      {"$00000000FF", 255},  // leading zeros do not count against the 32 bits
      {"$100000000", std::nullopt},
      {"-$FF", -255},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"0x1G", std::nullopt},
      {"$ FF", std::nullopt},
      // junk
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.text), c.expected) << '"' << c.text << '"';
}

struct FloatCase {
  const char* text;
  char separator;
  std::optional<double> expected;
};

// 1.0 / 86400 is about 0.000011574074, and near 38000 doubles lie 2^-37, about 7.3e-12, apart, so
// the text ending in 4076800 must read as the same double as the computed sum. In 123456789e302
// the exponent alone is in range, but the value is about 1.2e310 and overflows.
TEST(ParseFloat, GrammarAndSeparators) {
  const FloatCase cases[] = {
      {"1e3", '.', 1000.0},
      {"1e3", ',', 1000.0},
      {" 2,5 ", ',', 2.5},
      {"2.5", ',', std::nullopt},  // the other character is not a separator
      {"2,5", '.', std::nullopt},
      {"2.5", '.', 2.5},
      {"\t-1.25E-2\t", '.', -0.0125},
      {"+3", '.', 3.0},
      {"-0", '.', -0.0},
      {".5", '.', 0.5},
      {"5.", '.', 5.0},
      {"1,5e2", ',', 150.0},
      {"1E+2", '.', 100.0},
      {"007.25", '.', 7.25},
      {"38000.500011574076800", '.', 38000.5 + 1.0 / 86400},
      {"38000,500000000000000", ',', 38000.5},
      {"1e-400", '.', 0.0},  // below the smallest double: zero
      {"0.0000001e-320", '.', 0.0},
      {"1e400", '.', std::nullopt},
      {"123456789e302", '.', std::nullopt},
      {"", '.', std::nullopt},
      {"  ", '.', std::nullopt},
      {"-", '.', std::nullopt},
      {".", '.', std::nullopt},
      {"e5", '.', std::nullopt},
      {"1e", '.', std::nullopt},
      {"1e+", '.', std::nullopt},
      {"1.2.3", '.', std::nullopt},
      {"1 2", '.', std::nullopt},
      {"- 1", '.', std::nullopt},
      {"1;", '.', std::nullopt},
      {"inf", '.', std::nullopt},
      {"-INF", '.', std::nullopt},
      {"nan", '.', std::nullopt},
      {"infinity", '.', std::nullopt},
      {"0x1p3", '.', std::nullopt},
      {"1.5f", '.', std::nullopt},
      {"abc", '.', std::nullopt},
  };
  for (const auto& c : cases) {
    const auto v = ParseFloat(c.text, c.separator);
    EXPECT_EQ(v, c.expected) << '"' << c.text << "\" with '" << c.separator << "'";
  }
}

TEST(ParseFloat, SignOfZeroIsKept) {
  const auto v = ParseFloat("-0.0", '.');
  // Ends the test on an empty result, because the next line dereferences it.
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(std::signbit(*v));
}

}  // namespace
}  // namespace velnoris
