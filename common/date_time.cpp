// Local time stamps as day counts from 1899-12-30: the integer part is the calendar day, the
// fraction the time of day. The encoding is calendar arithmetic on the local date and time, so a
// stamp does not move with the time zone or daylight saving. Before the epoch the day is
// negative and the time of day still counts forward (-1.25 is 1899-12-29 06:00).
#include "common/date_time.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace velnoris {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr int64_t kUnixEpochDay = 25'569;  // 1970-01-01 as a day count from 1899-12-30

// Days from 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

double ComposeDays(int64_t dayNumber, double timeOfDay) {
  const auto date = static_cast<double>(dayNumber);
  return dayNumber < 0 ? date - timeOfDay : date + timeOfDay;
}

}  // namespace

double DaysFromLocalDateTime(const LocalDateTime& t) {
  const int64_t dayNumber = DaysFromCivil(t.year, t.month, t.day) + kUnixEpochDay;
  const int64_t ms = ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  return ComposeDays(dayNumber, static_cast<double>(ms) / static_cast<double>(kMsPerDay));
}

LocalDateTime LocalDateTimeFromDays(double days) {
  LocalDateTime t;
  if (!std::isfinite(days) || std::fabs(days) > 1e9) return t;
  const auto total = std::llround(days * static_cast<double>(kMsPerDay));
  const int64_t dayNumber = total / kMsPerDay;  // toward zero, as the composition above
  const int64_t ms = std::llabs(total) % kMsPerDay;
  CivilFromDays(dayNumber - kUnixEpochDay, t.year, t.month, t.day);
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

double NowAsDays() {
  // The local date and second of day change once a second at most (a change of the offset to
  // UTC takes effect on a second's boundary too): the conversion runs once per second and
  // thread, not on every capture tick.
  struct LocalSecond {
    time_t seconds = -1;
    int64_t dayNumber = 0;
    int secondOfDay = 0;
  };
  thread_local LocalSecond cached;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec != cached.seconds || cached.seconds == -1) {
    tm local{};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    cached.dayNumber =
        DaysFromCivil(int64_t{local.tm_year} + 1900, local.tm_mon + 1, local.tm_mday) + kUnixEpochDay;
    // A leap second (tm_sec 60) is folded into the last second of the day.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    cached.secondOfDay = (local.tm_hour * 60 + local.tm_min) * 60 + second;
    cached.seconds = seconds;
  }
  const double timeOfDay =
      (static_cast<double>(cached.secondOfDay) + static_cast<double>(now.tv_nsec) * 1e-9) / 86400.0;
  return ComposeDays(cached.dayNumber, timeOfDay);
}

uint32_t TickCount32() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1'000'000u;
  return static_cast<uint32_t>(ms);
}

}  // namespace velnoris
