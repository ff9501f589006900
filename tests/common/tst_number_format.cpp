/*
 * Checks how numbers are written by FormatFixed18, FormatGeneral and FormatFixedDecimals, how
 * ParseFloat and NormalizeDecimalSeparator read them back, and how StrPrintf formats. The tables
 * hold texts with '.', which WithSeparator adapts, so one table serves both separators. Random
 * values are compared with the slow reference or the standard conversions, and their seeds are
 * fixed so that a failure repeats.
 */
#include "common/number_format.h"
#include "tests/common/reference_numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace velnoris {
namespace {

using test_support::Round18ThenCut;

// The expected text written with '.', turned into the text for another separator.
std::string WithSeparator(std::string text, char separator) {
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

// Each TEST_P of this suite runs twice, with '.' and with ',' as GetParam().
class BothSeparators : public ::testing::TestWithParam<char> {};
INSTANTIATE_TEST_SUITE_P(Separators, BothSeparators, ::testing::Values('.', ','));

struct FixedCase {
  double value;
  int decimals;
  const char* expected;
};

// One second after noon, in days. Its five integer digits leave 13 of the 18 significant digits
// for decimals, which is why the 15-decimal text in the tables ends in two zeros.
const double kSecondAfterNoon = 38000.5 + 1.0 / 86400;

TEST_P(BothSeparators, Fixed18) {
  // The value is rounded twice, halves away from zero: first to 18 significant digits, then to the
  // decimals asked for. 100.0 / 3 becomes 33.3333333333333357, and the places after that are
  // filled with zeros.
  const FixedCase cases[] = {
      {38000.5, 15, "38000.500000000000000"},
      {kSecondAfterNoon, 15, "38000.500011574076800"},
      {0.9, 3, "0.900"},
      {0.01, 3, "0.010"},
      {2.5, 3, "2.500"},
      {2.75, 3, "2.750"},
      {-2.75, 3, "-2.750"},
      {0.0, 3, "0.000"},
      {-0.0, 3, "0.000"},
      {-0.0004, 3, "0.000"},   // rounds to zero: no sign
      {-0.0005, 3, "-0.001"},  // away from zero
      {0.0005, 3, "0.001"},
      {0.0015, 3, "0.002"},    // 0.00150000000000000003 at 18 digits
      {9.9996, 3, "10.000"},   // carry through every kept digit
      {-9.9996, 3, "-10.000"},
      {0.9996, 3, "1.000"},
      {999.5, 0, "1000"},
      {1.5, 0, "2"},
      {-1.5, 0, "-2"},
      {0.4, 0, "0"},
      {123456.0, 2, "123456.00"},
      {0.1, 20, "0.10000000000000000600"},   // 0.1000000000000000055511 at 18 digits, then zeros
      {1.0 / 3, 20, "0.33333333333333331500"},
      {100.0 / 3, 20, "33.33333333333333570000"},
      // 2^-27 = 7.450580596923828125E-9: its 19th digit is a 5 followed by nothing, which rounds
      // away from zero at 18 digits.
      {std::ldexp(1.0, -27), 30, "0.000000007450580596923828130000"},
      {1e-300, 3, "0.000"},
      {5e-324, 5, "0.00000"},
      {123456789012345678.0, 1, "123456789012345680.0"},
      {999999999999999872.0, 0, "999999999999999872"},
      {-37999.25, 1, "-37999.3"},
  };
  const char sep = GetParam();
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed18(c.value, c.decimals, sep), WithSeparator(c.expected, sep))
        << c.value << " with " << c.decimals << " decimals";
  }
}

TEST(Fixed18, NoFixedForm) {
  // 1e18 needs 19 integer digits, one more than the form holds, so it gives an empty text;
  // 999999999999999872, the double just below it, still has a form.
  const double none[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 1e18, -1e18, 1e300};
  for (double v : none) EXPECT_EQ(FormatFixed18(v, 3, '.'), "") << v;
}

// -1 acts as 0, and the tie in 2.5 goes away from zero to 3, not to the even 2.
TEST(Fixed18, NegativeDecimalsCountAsNone) { EXPECT_EQ(FormatFixed18(2.5, -1, '.'), "3"); }

// Reference: the exact decimal expansion from std::to_chars, rounded on the text.
TEST(Fixed18, AgreesWithExactExpansionOnManyValues) {
  std::mt19937_64 rng(20040114);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-25, 17);
  std::uniform_int_distribution<int> decimals(0, 25);
  for (int i = 0; i < 20000; ++i) {
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    // A mantissa of -10 with exponent 17 reaches the limit, where FormatFixed18 gives an empty
    // text but the reference still gives digits.
    if (std::fabs(v) >= 1e18) continue;
    const int d = decimals(rng);
    // hexfloat shows the exact bits of a failing value, which a rounded decimal print would hide.
    ASSERT_EQ(FormatFixed18(v, d, '.'), Round18ThenCut(v, d)) << std::hexfloat << v << " decimals " << d;
  }
}

TEST_P(BothSeparators, DataLinesOfTheNineLineExample) {
  struct Line {
    int channel;
    double time;
    double value;
    const char* text;
  };
  const Line lines[] = {
      {64, 38000.5, 0.9, "64;38000.500000000000000;0.900;"},
      {64, kSecondAfterNoon, 0.01, "64;38000.500011574076800;0.010;"},
      {0, 38000.5, 2.5, "0;38000.500000000000000;2.500;"},
      {0, kSecondAfterNoon, 2.75, "0;38000.500011574076800;2.750;"},
  };
  const char sep = GetParam();
  for (const auto& l : lines) {
    // Fields are closed by ';', the last one too, so a decimal comma can't be mistaken for a field
    // end. Time has 15 decimals and the value 3.
    const std::string text = StrPrintf("%d;", l.channel) + FormatFixed18(l.time, 15, sep) + ";" +
                             FormatFixed18(l.value, 3, sep) + ";";
    EXPECT_EQ(text, WithSeparator(l.text, sep));
  }
}

struct GeneralCase {
  double value;
  const char* expected;
};

TEST_P(BothSeparators, General) {
  // Fifteen significant digits with trailing zeros dropped, so 0.1 + 0.2 reads 0.3. The plain form
  // runs from 0.0001 up to 15 integer digits; outside that range an E form is used, with no plus
  // sign or padding in the exponent. The range is judged after rounding.
  const GeneralCase cases[] = {
      {0.25, "0.25"},
      {5.0, "5"},
      {4.5, "4.5"},
      {0.0, "0"},
      {-0.0, "0"},
      {-3.0, "-3"},
      {1234.5678, "1234.5678"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {-0.001, "-0.001"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1.5e-5, "1.5E-5"},
      {1e-5, "1E-5"},
      {-2.5e-7, "-2.5E-7"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.0, "999999999999999"},
      {100000000000000.0, "100000000000000"},
      {1e15, "1E15"},
      {9.999999999999999e14, "1E15"},  // 15-digit rounding reaches the next power of ten
      {-2.5e15, "-2.5E15"},
      {1e20, "1E20"},
      {12345678901234567.0, "1.23456789012346E16"},
      {1.7976931348623157e308, "1.79769313486232E308"},
      {5e-324, "4.94065645841247E-324"},
      {5000.0, "5000"},
      {38000.500011574077, "38000.5000115741"},
  };
  const char sep = GetParam();
  for (const auto& c : cases) {
    EXPECT_EQ(FormatGeneral(c.value, sep), WithSeparator(c.expected, sep)) << c.value;
  }
}

TEST_P(BothSeparators, GeneralReadsBackToFifteenDigits) {
  const char sep = GetParam();
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 5000; ++i) {
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    char buf[40];
    // One digit plus 14 decimals makes 15 significant digits. The text is compared with this
    // rounded value, not with v, because 15 digits are too few to identify every double.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    double fifteen = 0;
    std::from_chars(buf, res.ptr, fifteen);
    const auto back = ParseFloat(FormatGeneral(v, sep), sep);
    ASSERT_TRUE(back.has_value()) << FormatGeneral(v, sep);
    ASSERT_EQ(*back, fifteen) << FormatGeneral(v, sep);
  }
}

TEST(General, NonFiniteValues) {
  EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::quiet_NaN(), '.'), "NAN");
  EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::infinity(), '.'), "INF");
  EXPECT_EQ(FormatGeneral(-std::numeric_limits<double>::infinity(), '.'), "-INF");
}

TEST(FixedDecimals, PointWhateverTheSeparator) {
  // This form takes no separator and has no 18-digit limit: 1e20 is written in full, where
  // FormatFixed18 gives nothing. The tie in 0.125 still goes away from zero, to 0.13.
  const FixedCase cases[] = {
      {2.5, 3, "2.500"},       {-1.0, 3, "-1.000"}, {0.0005, 3, "0.001"}, {5.0, 3, "5.000"},
      {1e20, 3, "100000000000000000000.000"},       {12.25, 0, "12"},     {0.125, 2, "0.13"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixedDecimals(c.value, c.decimals), c.expected) << c.value;
  EXPECT_EQ(FormatFixedDecimals(std::numeric_limits<double>::quiet_NaN(), 3), "");
  EXPECT_EQ(FormatFixedDecimals(-std::numeric_limits<double>::infinity(), 3), "");
}

TEST(NormalizeSeparator, OtherCharacterBecomesTheSeparator) {
  EXPECT_EQ(NormalizeDecimalSeparator("0,5", '.'), "0.5");
  EXPECT_EQ(NormalizeDecimalSeparator("0.5", ','), "0,5");
  EXPECT_EQ(NormalizeDecimalSeparator("0.5", '.'), "0.5");
  // Each '.' or ',' is exchanged by itself and no thousands separator is recognised, so this text
  // ends up with two commas.
  EXPECT_EQ(NormalizeDecimalSeparator("1.234,5", ','), "1,234,5");
  EXPECT_EQ(NormalizeDecimalSeparator("", ','), "");
}

TEST_P(BothSeparators, HalfLoadsUnderEitherWriting) {
  const char sep = GetParam();
  // Both separators, a leading blank and an exponent with either letter case must all load as the
  // same value.
  for (const char* written : {"0,5", "0.5", " 0.5", "5E-1", "0,5e0"}) {
    const auto v = ParseFloat(NormalizeDecimalSeparator(written, sep), sep);
    ASSERT_TRUE(v.has_value()) << written;
    EXPECT_EQ(*v, 0.5) << written;
  }
}

TEST_P(BothSeparators, FloatsOfTheConfigurationExample) {
  const char sep = GetParam();
  const GeneralCase cases[] = {{5.0, "5"}, {0.25, "0.25"}, {4.5, "4.5"}, {0.0, "0"}};
  for (const auto& c : cases) {
    const std::string written = FormatGeneral(c.value, sep);
    EXPECT_EQ(written, WithSeparator(c.expected, sep));
    // A file written under one separator loads under the other.
    for (char reader : {'.', ','}) {
      // With the suite's own parameter this covers all four pairs of writer and reader: "0,25"
      // read under '.' is first turned into "0.25".
      const auto back = ParseFloat(NormalizeDecimalSeparator(written, reader), reader);
      ASSERT_TRUE(back.has_value()) << written;
      EXPECT_EQ(*back, c.value);
    }
  }
}

TEST(StrPrintf, CFormats) {
  // "%3s" pads the text "0" with blanks to three places, while "%.3d" below pads the number with
  // zeros.
  EXPECT_EQ(StrPrintf("COLOR_%3s=%d", "0", 65280), "COLOR_  0=65280");
  EXPECT_EQ(StrPrintf("TITLE_%3s=%s", "127", "x=y;z"), "TITLE_127=x=y;z");
  EXPECT_EQ(StrPrintf("AIn_%.3d", 7), "AIn_007");
  EXPECT_EQ(StrPrintf("DGrp_%.2d", 3), "DGrp_03");
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would have a
  // wider type than "%d" expects.
  EXPECT_EQ(StrPrintf("%d", -2147483647 - 1), "-2147483648");
  EXPECT_EQ(StrPrintf("%s", ""), "");
  // 1002 characters in all, to show that long results are not cut short.
  const std::string longText(1000, 'x');
  EXPECT_EQ(StrPrintf("[%s]", longText.c_str()), "[" + longText + "]");
}

}  // namespace
}  // namespace velnoris
