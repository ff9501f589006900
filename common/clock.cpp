/*
 * Forwards to the free time functions, keeping no state of its own.
 */
#include "common/clock.h"

#include "common/date_time.h"

namespace velnoris {

double SystemClock::NowDays() const { return NowAsDays(); }
uint32_t SystemClock::TickMs() const { return TickCount32(); }

}  // namespace velnoris
