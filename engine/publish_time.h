#pragma once
// The published times: ISO 8601 local time with milliseconds and the offset from UTC that the
// local time had at that moment.
#include <string>

namespace velnoris {

// `days` as the core counts time (days since 1899-12-30, local).
std::string IsoTimeOfDays(double days);

}  // namespace velnoris
