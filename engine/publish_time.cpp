#include "engine/publish_time.h"

#include <ctime>

#include "common/date_time.h"
#include "publish/payloads.h"

namespace velnoris {

std::string IsoTimeOfDays(double days) {
  const LocalDateTime t = LocalDateTimeFromDays(days);
  std::tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;  // the rules of the time zone decide
  int offsetMinutes = 0;
  if (std::mktime(&local) != static_cast<std::time_t>(-1)) offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return publish::IsoTime(t, offsetMinutes);
}

}  // namespace velnoris
