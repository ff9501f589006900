// Fixed-point text of a double as the data files carry it: the value is taken to 18
// significant decimal digits (from its exact binary value, half away from zero), then cut at the
// requested decimals with a second rounding, and padded with "0" beyond the 18 digits.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/fixed18_exact.h"
#include "common/number_format.h"

namespace velnoris {
namespace {

constexpr int kSignificantDigits = 18;

__extension__ typedef unsigned __int128 Uint128;

// A binary fraction f / 2^k, k <= 1074; digits come out one by one by multiplying by ten and
// taking the bits at and above k. Up to k = 124 the fraction fits one 128-bit word (every value
// from about 1e-21 up); below, it is kept as little-endian 32-bit words.
class BinaryFraction {
 public:
  BinaryFraction(uint64_t bits, int k) : k_(k), small_(k <= 124) {
    if (small_) {
      narrow_ = bits;
      mask_ = (Uint128{1} << k) - 1;
      return;
    }
    words_.fill(0);
    words_[0] = static_cast<uint32_t>(bits);
    words_[1] = static_cast<uint32_t>(bits >> 32);
    top_ = static_cast<std::size_t>(k / 32) + 2;
  }

  bool IsZero() const {
    if (small_) return narrow_ == 0;
    for (std::size_t i = 0; i < top_; ++i) {
      if (words_[i] != 0) return false;
    }
    return true;
  }

  int NextDigit() {
    if (small_) {
      narrow_ *= 10;
      const auto digit = static_cast<int>(narrow_ >> k_);
      narrow_ &= mask_;
      return digit;
    }
    uint64_t carry = 0;
    for (std::size_t i = 0; i < top_; ++i) {
      const uint64_t v = uint64_t{words_[i]} * 10 + carry;
      words_[i] = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    // The product is below 10 * 2^k: the digit is the four bits from bit k.
    const auto w = static_cast<std::size_t>(k_ / 32);
    const int b = k_ % 32;
    const uint64_t pair = uint64_t{words_[w]} | (uint64_t{words_[w + 1]} << 32);
    const int digit = static_cast<int>((pair >> b) & 0xF);
    words_[w] &= b == 0 ? 0u : (uint32_t{0xFFFFFFFFu} >> (32 - b));
    words_[w + 1] = 0;
    return digit;
  }

 private:
  int k_;
  bool small_;
  Uint128 narrow_ = 0;
  Uint128 mask_ = 0;
  std::array<uint32_t, 36> words_;  // filled by the constructor for a large k only
  std::size_t top_ = 0;
};

// Adds one unit in the last place of the decimal digits; true when it carries out of the top.
bool IncrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// The digits of |value| (< 1e18) rounded to 18 significant digits, as integer digits followed by
// fraction digits; pointPos is the number of integer digits. Fraction digits are generated only
// as far as a fixed form with `decimals` decimals can need them.
std::string SignificantDigits(double magnitude, int decimals, std::size_t& pointPos) {
  const auto raw = std::bit_cast<uint64_t>(magnitude);
  const auto biased = static_cast<int>((raw >> 52) & 0x7FF);
  uint64_t mantissa = raw & ((uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  while (mantissa != 0 && (mantissa & 1) == 0 && exponent < 0) mantissa >>= 1, ++exponent;

  uint64_t integerPart = 0;
  uint64_t fractionBits = 0;
  int k = 0;
  if (exponent >= 0) {
    integerPart = mantissa << exponent;  // below 1e18 < 2^60
  } else {
    k = -exponent;
    integerPart = k >= 64 ? 0 : mantissa >> k;
    fractionBits = k >= 64 ? mantissa : mantissa & ((uint64_t{1} << k) - 1);
  }

  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, integerPart);
  pointPos = static_cast<std::size_t>(res.ptr - buf);
  int significant = integerPart == 0 ? 0 : static_cast<int>(pointPos);
  // At most decimals + 3 leading zeros and 19 significant digits after the point.
  std::string digits(pointPos + static_cast<std::size_t>(decimals) + 23, '0');
  std::copy(buf, res.ptr, digits.begin());
  std::size_t length = pointPos;

  if (k > 0) {
    BinaryFraction fraction(fractionBits, k);
    int position = 0;
    while (significant <= kSignificantDigits && !fraction.IsZero()) {
      // Past decimals + 2 with nothing significant yet, no rounding can reach the kept digits.
      if (significant == 0 && position > decimals + 2) break;
      const int digit = fraction.NextDigit();
      ++position;
      digits[length++] = static_cast<char>('0' + digit);
      if (significant > 0 || digit != 0) ++significant;
    }
  }
  digits.resize(length);
  if (significant > kSignificantDigits) {
    const char next = digits.back();
    digits.pop_back();
    if (next >= '5' && IncrementDigits(digits)) {
      digits.insert(digits.begin(), '1');
      ++pointPos;
    }
  }
  return digits;
}

}  // namespace

std::string ExactFixed18(double value, int decimals, char decimalSeparator) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e18) return {};
  if (decimals < 0) decimals = 0;
  const auto kept = static_cast<std::size_t>(decimals);

  std::size_t pointPos = 0;
  std::string digits = SignificantDigits(std::fabs(value), decimals, pointPos);
  if (digits.size() < pointPos + kept + 1) digits.resize(pointPos + kept + 1, '0');
  const char next = digits[pointPos + kept];
  digits.resize(pointPos + kept);
  if (next >= '5' && IncrementDigits(digits)) {
    digits.insert(digits.begin(), '1');
    ++pointPos;
  }
  // Only a value below 1 has a leading "0" that a carry did not turn into "1".
  std::size_t start = 0;
  while (start + 1 < pointPos && digits[start] == '0') ++start;

  std::string out;
  out.reserve(digits.size() + 2);
  // A value that rounds to zero is written without a sign.
  if (std::signbit(value) && digits.find_first_not_of('0') != std::string::npos) out += '-';
  out.append(digits, start, pointPos - start);
  if (decimals > 0) {
    out += decimalSeparator;
    out.append(digits, pointPos, kept);
  }
  return out;
}

std::string FormatFixed18(double value, int decimals, char decimalSeparator) {
  if (decimals > kFastFixedDecimals) return ExactFixed18(value, decimals, decimalSeparator);
  char buffer[kFixedFormCapacity];
  return std::string(buffer, FormatFixed18Into(buffer, value, decimals, decimalSeparator));
}

std::string FormatFixedDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  if (decimals < 0) decimals = 0;
  std::string text = FormatFixed18(value, decimals, '.');
  if (!text.empty()) return text;
  // Beyond 1e18 the exact integer digits are the natural fixed form.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc{}) return {};
  return std::string(buf, res.ptr);
}

}  // namespace velnoris
