#pragma once
// The exact expansion behind the fixed form: every digit from the double's binary value. The
// fast form falls back on it for the values outside its range; nothing else calls it.
#include <string>

namespace velnoris {

std::string ExactFixed18(double value, int decimals, char decimalSeparator);

}  // namespace velnoris
