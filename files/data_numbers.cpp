// Fast forms of the data-file numbers. A data file of a long capture holds millions of lines,
// so these avoid the temporary strings of the general helpers; they fall back on those helpers
// for the rare inputs outside their fast range, and give the same results everywhere.
#include "files/data_numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "common/number_format.h"

namespace velnoris {
namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr int kMaxScale = 22;  // 10^22 * 2^53 still fits 128 bits

constexpr std::array<uint64_t, 20> kPow10 = [] {
  std::array<uint64_t, 20> t{};
  uint64_t v = 1;
  for (auto& x : t) x = v, v *= 10;
  return t;
}();

constexpr std::array<Uint128, kMaxScale + 1> kPow10Wide = [] {
  std::array<Uint128, kMaxScale + 1> t{};
  Uint128 v = 1;
  for (auto& x : t) x = v, v *= 10;
  return t;
}();

constexpr uint64_t kLow18 = kPow10[17];   // smallest 18-digit number
constexpr uint64_t kHigh18 = kPow10[18];  // smallest 19-digit number

// mantissa * 2^exponent * 10^scale rounded to an integer, a remainder of one half or more
// rounding up (the 19th significant digit being 5 or more).
Uint128 ScaledRounded(uint64_t mantissa, int exponent, int scale) {
  const Uint128 product = Uint128{mantissa} * kPow10Wide[static_cast<std::size_t>(scale)];
  if (exponent >= 0) return product << exponent;  // callers keep this below 2^80
  const int shift = -exponent;
  if (shift >= 128) return 0;
  Uint128 q = product >> shift;
  const Uint128 remainder = product - (q << shift);
  if (remainder >= (Uint128{1} << (shift - 1))) ++q;
  return q;
}

std::size_t CopyGeneral(char* out, double value, int decimals, char separator) {
  const std::string text = FormatFixed18(value, decimals, separator);
  const std::size_t n = text.size() < kFixedFormCapacity ? text.size() : 0;
  std::memcpy(out, text.data(), n);
  return n;
}

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

void WriteFour(char* out, uint32_t value) {  // value < 10^4
  std::memcpy(out, &kDigitPairs[2 * (value / 100)], 2);
  std::memcpy(out + 2, &kDigitPairs[2 * (value % 100)], 2);
}

void WriteEight(char* out, uint32_t value) {  // value < 10^8
  WriteFour(out, value / 10000);
  WriteFour(out + 4, value % 10000);
}

// The 19 decimal digits of value (< 10^19), most significant first, zero-padded. Divisions by
// constants only, in independent halves: this runs twice for every data line written.
void WriteNineteen(char* out, uint64_t value) {
  const uint64_t top = value / kPow10[16];
  const uint64_t rest = value % kPow10[16];
  const auto top3 = static_cast<uint32_t>(top);
  out[0] = static_cast<char>('0' + top3 / 100);
  std::memcpy(out + 1, &kDigitPairs[2 * (top3 % 100)], 2);
  WriteEight(out + 3, static_cast<uint32_t>(rest / kPow10[8]));
  WriteEight(out + 11, static_cast<uint32_t>(rest % kPow10[8]));
}

}  // namespace

std::size_t FormatFixed18Into(char* out, double value, int decimals, char decimalSeparator) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e18) return 0;
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;

  // |value| = mantissa * 2^exponent. Subnormals and values below 1e-5 take the general path.
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t digits18 = 0;  // |value| * 10^scale to 18 significant digits
  int scale = 0;
  if (value != 0) {
    if (biased == 0) return CopyGeneral(out, value, decimals, decimalSeparator);
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int exponent = biased - 1075;
    // floor(log10(2) * binary exponent): the decimal exponent or one below it.
    const int decimalExponent = ((biased - 1023) * 78913) >> 18;
    scale = 17 - decimalExponent;
    if (scale < 0 || scale > kMaxScale) return CopyGeneral(out, value, decimals, decimalSeparator);
    Uint128 n = ScaledRounded(mantissa, exponent, scale);
    if (n >= kHigh18) {
      n = ScaledRounded(mantissa, exponent, --scale);
    } else if (n < kLow18) {
      if (++scale > kMaxScale) return CopyGeneral(out, value, decimals, decimalSeparator);
      n = ScaledRounded(mantissa, exponent, scale);
    }
    if (scale < 0 || n >= kHigh18 || n < kLow18) return CopyGeneral(out, value, decimals, decimalSeparator);
    digits18 = static_cast<uint64_t>(n);
  }

  // Cut at `decimals`: adding half a unit of the last kept digit and dropping the digits below
  // it rounds away from zero on a next digit of 5 or more. digits18 * 10^-scale is |value|.
  const int cut = scale - decimals;
  uint64_t rounded = digits18;
  if (cut > 19) rounded = 0;
  else if (cut > 0) rounded += 5 * kPow10[static_cast<std::size_t>(cut - 1)];
  const bool zero = cut > 19 || (cut > 0 ? rounded < kPow10[static_cast<std::size_t>(cut)] : rounded == 0);

  // digits[18 - w] is the digit of weight 10^w in rounded * 10^-scale; weights outside 0..18
  // are zeros.
  char digits[19];
  WriteNineteen(digits, rounded);

  char* p = out;
  if (std::signbit(value) && !zero) *p++ = '-';  // a value rounding to zero has no sign
  if (scale > 18) {
    *p++ = '0';
  } else {
    int w = 18;
    while (w > scale && digits[18 - w] == '0') --w;  // leading zeros, keeping the units digit
    const auto count = static_cast<std::size_t>(w - scale + 1);
    std::memcpy(p, digits + (18 - w), count);
    p += count;
  }
  if (decimals > 0) {
    *p++ = decimalSeparator;
    // The decimals have the weights scale-1 down to cut: zeros above weight 18, then digits,
    // then zeros below weight 0.
    const int high = scale - 1;
    const int leading = high > 18 ? std::min(high - 18, decimals) : 0;
    std::memset(p, '0', static_cast<std::size_t>(leading));
    p += leading;
    const int top = high - leading;
    const int bottom = std::max(cut, 0);
    if (top >= bottom) {
      const auto count = static_cast<std::size_t>(top - bottom + 1);
      std::memcpy(p, digits + (18 - top), count);
      p += count;
    }
    const int trailing = cut < 0 ? -cut : 0;
    std::memset(p, '0', static_cast<std::size_t>(trailing));
    p += trailing;
  }
  return static_cast<std::size_t>(p - out);
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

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

std::optional<double> ParseDataFloat(std::string_view text, char decimalSeparator) {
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
  return ParseFloat(text, decimalSeparator);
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
