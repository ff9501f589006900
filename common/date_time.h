#pragma once
// Time stamps: 64-bit floats counting days since 1899-12-30 00:00 local time.
#include <cstdint>
#include <string>

namespace velnoris {

struct LocalDateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

double DaysFromLocalDateTime(const LocalDateTime& t);
LocalDateTime LocalDateTimeFromDays(double days);
// The current local time at full resolution.
double NowAsDays();
// CLOCK_MONOTONIC in milliseconds, truncated to 32 bits.
uint32_t TickCount32();

}  // namespace velnoris
