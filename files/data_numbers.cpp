// Fast forms of the data-file numbers. A data file of a long capture holds millions of lines,
// so these avoid the temporary strings of the general helpers; they fall back on those helpers
// for the rare inputs outside their fast range, and give the same results everywhere.
#include "files/data_numbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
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

// Writes `count` digits of value, zero-padded on the left.
char* WritePadded(char* out, uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + count;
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

  // Cut at `decimals`, the next digit rounding away from zero; missing digits are zeros.
  uint64_t kept = digits18;
  int fractionDigits = scale;
  if (scale > decimals) {
    const int cut = scale - decimals;
    fractionDigits = decimals;
    if (cut > 18) {
      kept = 0;
    } else if (cut == 18) {
      kept = digits18 >= 5 * kPow10[17] ? 1 : 0;
    } else {
      kept = digits18 / kPow10[static_cast<std::size_t>(cut)];
      const uint64_t rest = digits18 - kept * kPow10[static_cast<std::size_t>(cut)];
      if (rest >= 5 * kPow10[static_cast<std::size_t>(cut - 1)]) ++kept;
    }
  }

  char* p = out;
  if (std::signbit(value) && kept != 0) *p++ = '-';  // a value rounding to zero has no sign
  const uint64_t unit = kPow10[static_cast<std::size_t>(fractionDigits)];
  p = std::to_chars(p, out + kFixedFormCapacity, kept / unit).ptr;
  if (decimals > 0) {
    *p++ = decimalSeparator;
    p = WritePadded(p, kept % unit, fractionDigits);
    const int zeros = decimals - fractionDigits;
    std::memset(p, '0', static_cast<std::size_t>(zeros));
    p += zeros;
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

}  // namespace

std::optional<double> ParseDataFloat(std::string_view text, char decimalSeparator) {
  const std::string_view trimmed = TrimBlanks(text);
  char buf[64];
  if (trimmed.size() >= sizeof buf) return ParseFloat(text, decimalSeparator);

  // Grammar: [sign] digits with at most one separator (one digit at least) [e [sign] digits].
  std::size_t i = 0, n = 0;
  const std::size_t size = trimmed.size();
  if (i < size && (trimmed[i] == '+' || trimmed[i] == '-')) {
    if (trimmed[i] == '-') buf[n++] = '-';
    ++i;
  }
  int mantissaDigits = 0;
  bool seenSeparator = false;
  for (; i < size; ++i) {
    const char c = trimmed[i];
    if (IsDigit(c)) {
      ++mantissaDigits;
      buf[n++] = c;
    } else if (c == decimalSeparator && !seenSeparator) {
      seenSeparator = true;
      buf[n++] = '.';
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < size && (trimmed[i] == 'e' || trimmed[i] == 'E')) {
    buf[n++] = 'e';
    ++i;
    if (i < size && (trimmed[i] == '+' || trimmed[i] == '-')) buf[n++] = trimmed[i++];
    const std::size_t start = i;
    while (i < size && IsDigit(trimmed[i])) buf[n++] = trimmed[i++];
    if (i == start) return std::nullopt;
  }
  if (i != size) return std::nullopt;

  double value = 0;
  const auto res = std::from_chars(buf, buf + n, value);
  if (res.ec == std::errc::result_out_of_range) return ParseFloat(text, decimalSeparator);
  if (res.ec != std::errc{} || res.ptr != buf + n) return std::nullopt;
  return value;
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
