/*
 * Checks the conversion between LocalDateTime and a count of days held in a double, where 30
 * December 1899 is 0 and the fraction is the time of day. Fixed dates pin both directions, and
 * round trips and values next to a boundary test the rounding to milliseconds. The last two tests
 * compare NowAsDays, TickCount32 and SystemClock with the system's own clocks, read close to the
 * calls.
 */
#include "common/date_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "common/clock.h"

namespace velnoris {
namespace {

bool Same(const LocalDateTime& a, const LocalDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second && a.millisecond == b.millisecond;
}

std::string Show(const LocalDateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return buf;
}

struct DateCase {
  LocalDateTime time;
  double days;
};

TEST(DateTime, KnownDates) {
  // A negative value takes its day from the integer part and its time from the size of the
  // fraction: -1.25 is 29 December 1899 at 06:00, where plain subtraction would give 28 December
  // at 18:00.
  const DateCase cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
      {{1899, 12, 31, 0, 0, 0, 0}, 1.0},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
      {{1900, 2, 28, 0, 0, 0, 0}, 60.0},
      {{1900, 3, 1, 0, 0, 0, 0}, 61.0},  // 1900 is not a leap year
      {{1970, 1, 1, 0, 0, 0, 0}, 25569.0},
      {{2000, 2, 29, 0, 0, 0, 0}, 36585.0},
      {{2004, 1, 14, 12, 0, 0, 0}, 38000.5},
      {{2004, 1, 14, 18, 0, 0, 0}, 38000.75},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},  // before the epoch the time of day still counts forward
      {{1899, 12, 29, 0, 0, 0, 0}, -1.0},
  };
  for (const auto& c : cases) {
    // Exact equality is possible because halves and quarters of a day have exact binary values.
    EXPECT_EQ(DaysFromLocalDateTime(c.time), c.days) << Show(c.time);
    EXPECT_TRUE(Same(LocalDateTimeFromDays(c.days), c.time)) << c.days << " gave " << Show(LocalDateTimeFromDays(c.days));
  }
}

TEST(DateTime, SecondAfterNoonDecodesToTheSecond) {
  const LocalDateTime expected{2004, 1, 14, 12, 0, 1, 0};
  // 1/86400 has no exact binary value, so the decoder must round to reach second 1 with 0
  // milliseconds.
  EXPECT_TRUE(Same(LocalDateTimeFromDays(38000.5 + 1.0 / 86400), expected));
  EXPECT_DOUBLE_EQ(DaysFromLocalDateTime(expected), 38000.5 + 1.0 / 86400);
}

TEST(DateTime, RoundTripKeepsMilliseconds) {
  const LocalDateTime times[] = {
      {2024, 7, 15, 23, 59, 59, 999}, {2004, 1, 14, 12, 0, 0, 1},  {1999, 12, 31, 0, 0, 0, 500},
      {2038, 1, 19, 3, 14, 7, 250},   {1899, 12, 1, 13, 45, 30, 125}, {2100, 2, 28, 8, 8, 8, 8},
  };
  for (const auto& t : times) {
    // Near day 38000 neighbouring doubles are about 0.6 microseconds apart, fine enough for a
    // millisecond, provided a result just short of a whole one is rounded and not cut.
    const LocalDateTime back = LocalDateTimeFromDays(DaysFromLocalDateTime(t));
    EXPECT_TRUE(Same(back, t)) << Show(t) << " came back as " << Show(back);
  }
}

TEST(DateTime, JustBeforeMidnightRoundsToTheNextDay) {
  // 1e-10 days is 8.64 microseconds, less than half a millisecond, so the rounding must carry
  // through seconds, minutes and hours into the next day.
  const LocalDateTime back = LocalDateTimeFromDays(38000.0 - 1e-10);
  EXPECT_TRUE(Same(back, LocalDateTime{2004, 1, 14, 0, 0, 0, 0})) << Show(back);
}

TEST(DateTime, NowMatchesTheLocalWallClock) {
  const time_t before = time(nullptr);
  const double now = NowAsDays();
  tm local{};
  localtime_r(&before, &local);
  // tm counts years from 1900 and months from 0. The milliseconds are 0 because time() gives whole
  // seconds; the tolerance absorbs that.
  const LocalDateTime expected{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                               local.tm_hour,        local.tm_min,     local.tm_sec, 0};
  // Within a few seconds of the clock read just before (the call itself takes microseconds).
  EXPECT_NEAR(now, DaysFromLocalDateTime(expected), 5.0 / 86400);
  const SystemClock clock;
  EXPECT_NEAR(clock.NowDays(), now, 5.0 / 86400);
}

TEST(DateTime, TickCountIsMonotonicMilliseconds) {
  timespec a{}, b{};
  clock_gettime(CLOCK_MONOTONIC, &a);
  const uint32_t tick = TickCount32();
  const uint32_t clockTick = SystemClock().TickMs();
  clock_gettime(CLOCK_MONOTONIC, &b);
  // Multiplied in 64 bits and only then cut to 32, so the reference wraps at the same point as a
  // 32-bit tick, after about 49.7 days.
  const auto msA = static_cast<uint32_t>(static_cast<uint64_t>(a.tv_sec) * 1000 + static_cast<uint64_t>(a.tv_nsec) / 1000000);
  const auto msB = static_cast<uint32_t>(static_cast<uint64_t>(b.tv_sec) * 1000 + static_cast<uint64_t>(b.tv_nsec) / 1000000);
  // Wrap-safe differences, as the callers use them.
  EXPECT_LE(static_cast<uint32_t>(tick - msA), static_cast<uint32_t>(msB - msA));
  // Unsigned subtraction survives the wrap: from 4294967290 to 4 is 10. A tick that ran backwards
  // would give a huge difference and fail.
  EXPECT_LE(static_cast<uint32_t>(clockTick - tick), static_cast<uint32_t>(msB - msA));
}

}  // namespace
}  // namespace velnoris
