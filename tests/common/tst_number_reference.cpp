// The fast number forms of the data files against slow references.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "tests/common/reference_numbers.h"

namespace velnoris {
namespace {

using test_support::ReferenceParseFloat;
using test_support::Round18ThenCut;

// The returned count sets the length of the string, so the buffer needs no terminating zero, and a
// count of 0 gives the empty text expected for NaN, infinity and magnitudes from 1e18 up.
std::string FastFixed(double value, int decimals, char separator) {
  char buf[kFixedFormCapacity];
  return std::string(buf, FormatFixed18Into(buf, value, decimals, separator));
}

// The rows fix the rounding: 999.9996 carries into a new digit, 1.9 - 1 lies just under 0.9 and
// still gives 0.900, and -0.0004 loses its minus because no digit other than zero is left. The
// literal 123456789012345678.0 is stored as 123456789012345680, as doubles of that size are 16
// apart.
TEST(DataNumberTest, FixedFormsOfTheFileFormat) {
  struct Case { double value; int decimals; const char* text; };
  const Case cases[] = {
      {38000.5, 15, "38000.500000000000000"},
      {38000.5 + 1.0 / 86400.0, 15, "38000.500011574076800"},
      {0.9, 3, "0.900"},
      {1.9 - 1, 3, "0.900"},
      {1.01 - 1, 3, "0.010"},
      {2.5, 3, "2.500"},
      {0.0005, 3, "0.001"},
      {0.00049999999999999, 3, "0.000"},
      {-0.0004, 3, "0.000"},
      {-0.0, 3, "0.000"},
      {0.0, 15, "0.000000000000000"},
      {-1.25, 3, "-1.250"},
      {999.9996, 3, "1000.000"},
      {123456789012345678.0, 3, "123456789012345680.000"},
      {1e-7, 15, "0.000000100000000"},
      {7.0, 0, "7"},
      {std::numeric_limits<double>::quiet_NaN(), 3, ""},
      {std::numeric_limits<double>::infinity(), 3, ""},
      {1e18, 3, ""},
      {-1e18, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FastFixed(c.value, c.decimals, '.'), c.text);
  }
  EXPECT_EQ(FastFixed(-2.75, 3, ','), "-2,750");
}

// The fast form against the exact expansion, over the magnitudes files hold and over the bit
// patterns of every range, for every number of decimals.
TEST(DataNumberTest, FastFixedFormAgreesWithTheExactExpansion) {
  // The fixed seed repeats the same samples on each run, so a reported mismatch can be reproduced.
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> days(30000.0, 60000.0), values(-2000.0, 2000.0);
  // Nonnegative doubles sort like their bit patterns, so a uniform draw of patterns spreads the
  // samples over the exponents, subnormals included, where a uniform draw of values would land
  // almost entirely near the top. The sign bit stays clear; negatives come from the loop over v
  // and -v.
  std::uniform_int_distribution<uint64_t> bits(0, 0x43ABC16D674EC7FFull);  // |x| < 1e18
  std::uniform_int_distribution<int> decimals(0, 15);
  // Hand-picked edges: 5e-16 is half a unit of the 15th decimal, and 1099511627776.015625 is
  // exactly 2^40 + 2^-6, whose 19 significant digits end in 5, a tie when rounding to 18.
  std::vector<double> samples = {0.5, 0.05, 0.005, 0.0005, 5e-16, 1.5, 2.5e-4, 9.9999999999999995,
                                 0.9999999999999999, 999999999999999872.0, 99999999999999984.0,
                                 1e-5, 9.99999e-6, 1e17, 4.9406564584124654e-324,
                                 2.2250738585072014e-308, 1099511627776.015625};
  for (int i = 0; i < 4000; ++i) {
    samples.push_back(days(random));
    samples.push_back(values(random));
    // Adding 3 after rounding to thousandths leaves a value on or a rounding error beside a
    // three-decimal number, as with 1.9 - 1.
    samples.push_back(std::round(values(random) * 1000) / 1000 + 3);
    samples.push_back(std::bit_cast<double>(bits(random)));
  }
  int mismatches = 0;
  for (double v : samples) {
    for (double s : {v, -v}) {
      const int d = decimals(random);
      for (int dec : {3, 15, d}) {
        std::string expected = Round18ThenCut(s, dec);
        std::replace(expected.begin(), expected.end(), '.', ',');
        // Every mismatch is counted but only the first ten are printed; the check after the loops
        // reports the total. Hexfloat shows the exact double.
        if (FastFixed(s, dec, ',') != expected && ++mismatches <= 10) {
          ADD_FAILURE() << "value " << std::hexfloat << s << " decimals " << dec << ": "
                        << FastFixed(s, dec, ',') << " instead of " << expected;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(DataNumberTest, FieldParsersAgreeWithTheReference) {
  // 9007199254740993 is 2^53 + 1, which no double can hold, so the parsers must also agree on the
  // rounding.
  const char* texts[] = {"1", " 1.5 ", "\t-1.5\t", "+1.5", "-.5", "5.", ".", "", " ", "-", "+",
                         "1e5", "1E-5", "1e+05", "1e", "1e+", "e5", "1.2.3", "1,5", "1 5",
                         "NAN", "nan", "INF", "inf", "-INF", "infinity", "0x10", "--1", "1e400",
                         "-1e400", "1e-400", "4.9e-324", "38000.500011574076800",
                         "00000000000000000000000000000000000000000000000000000000000000000001.5",
                         "1.000000000000000000000000000000000000000000000000000000000000000001",
                         "5.000", ".000", "-0.000", "-0", "000.000100", "1000000000000000000000000",
                         "0.000000000000000000000000000001", "1e-30", "0.9e23", "0.1e-22",
                         "123456789012345.6", "1234567890123456", "9007199254740993",
                         "12345678901234567890", "0.12345678901234567890", "1.e5", ".5e-3"};
  for (char separator : {'.', ','}) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(text) + " with " + separator);
      const auto expected = ReferenceParseFloat(text, separator);
      const auto fast = ParseFloat(text, separator);
      // Both parsers must agree on rejection before either value is read; once this holds, testing
      // expected alone is enough to dereference both.
      ASSERT_EQ(fast.has_value(), expected.has_value());
      if (expected) {
        // Comparing bits tells -0 from 0, which == would not.
        EXPECT_EQ(std::bit_cast<uint64_t>(*fast), std::bit_cast<uint64_t>(*expected));
      }
    }
  }
  // Every fixed form the writer produces reads back as the general parser reads it.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> days(30000.0, 60000.0), values(-2000.0, 2000.0);
  for (int i = 0; i < 20000; ++i) {
    // The third value is below 2000 * 2^-40, about 1.8e-9, in magnitude: three decimals turn it
    // into zeros, and 15 decimals keep at most seven significant digits.
    for (double v : {days(random), values(random), std::ldexp(values(random), -40)}) {
      for (int decimals : {3, 15}) {
        const std::string text = FormatFixed18(v, decimals, ',');
        const auto fast = ParseFloat(text, ',');
        const auto expected = ReferenceParseFloat(text, ',');
        ASSERT_TRUE(fast.has_value() && expected.has_value()) << text;
        ASSERT_EQ(std::bit_cast<uint64_t>(*fast), std::bit_cast<uint64_t>(*expected)) << text;
      }
    }
  }
  // ParseDecimalInt32 is stricter than ParseInt32: leading blanks, tabs and a sign are accepted,
  // but a trailing blank and both hexadecimal prefixes are refused.
  struct IntCase { const char* text; std::optional<int32_t> value; };
  const IntCase ints[] = {{"0", 0}, {"  12", 12}, {"\t-7", -7}, {"+3", 3}, {"12 ", std::nullopt},
                          {"", std::nullopt}, {"-", std::nullopt}, {"1a", std::nullopt},
                          {"$10", std::nullopt}, {"0x10", std::nullopt},
                          {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
                          {"2147483648", std::nullopt}, {"99999999999", std::nullopt}};
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDecimalInt32(c.text), c.value);
  }
}

}  // namespace
}  // namespace velnoris
