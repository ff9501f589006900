#pragma once
// Number formatting and parsing as the files need them. Nothing here depends on the process's
// C locale: the decimal separator is always passed in (a core setting read once at start-up).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velnoris {

// General format: shortest form with at most 15 significant digits, plain notation unless the
// exponent is below -4 or at least 15, where the form is "1.5E-5" / "1E20" (no '+', no padding).
std::string FormatGeneral(double value, char decimalSeparator);

// Fixed notation with exactly `decimals` decimals from the value taken to 18 significant
// digits: the digits are cut at the requested decimals, a next digit of 5 or more rounding away
// from zero; positions beyond the 18 significant digits are written "0".
// 38000.5 + 1/86400 with 15 decimals gives "38000.500011574076800". Non-finite values and
// magnitudes of 1e18 or more have no fixed form: the result is then empty.
std::string FormatFixed18(double value, int decimals, char decimalSeparator);

// Large enough for any fixed form of up to 15 decimals: sign, 18 integer digits, separator.
constexpr std::size_t kFixedFormCapacity = 48;
constexpr int kFastFixedDecimals = 15;
// FormatFixed18(value, decimals, decimalSeparator) written into out (kFixedFormCapacity bytes,
// owned by the caller), its length returned; 0 when the value has no fixed form. decimals above
// 15 count as 15. Needs no heap: the data-file writer calls it twice a line.
std::size_t FormatFixed18Into(char* out, double value, int decimals, char decimalSeparator);

// Fixed notation, exactly `decimals` decimals, "." whatever the locale, no leading blanks;
// empty when the conversion fails.
std::string FormatFixedDecimals(double value, int decimals);

// Every occurrence of the other of "." and "," is replaced by decimalSeparator.
std::string NormalizeDecimalSeparator(std::string_view text, char decimalSeparator);

// A float written with decimalSeparator: blanks allowed before and after, optional sign,
// digits with at most one separator, optional exponent (e/E, sign, digits). Nothing else.
std::optional<double> ParseFloat(std::string_view text, char decimalSeparator);

// A signed 32-bit decimal integer: leading blanks, an optional sign, digits, nothing after.
std::optional<int32_t> ParseDecimalInt32(std::string_view text);

// A signed 32-bit integer: decimal with optional sign, or hexadecimal after "0x", "0X" or "$"
// (a hex value is its 32-bit pattern, so $FFFFFFFF is -1). Leading and trailing blanks are
// allowed; anything else, or a value outside 32 bits, gives nullopt.
std::optional<int32_t> ParseInt32(std::string_view text);

// sprintf into a std::string (the formats of the texts are C formats: "%.3d", "%3s", ...).
std::string StrPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace velnoris
