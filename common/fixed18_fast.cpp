// The fixed form of the data files without a temporary string: a data file of a long capture
// holds millions of lines. The values outside the fast range (subnormals, magnitudes below
// about 1e-5) take the exact digit expansion.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "common/fixed18_exact.h"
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
  const std::string text = ExactFixed18(value, decimals, separator);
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

}  // namespace velnoris
