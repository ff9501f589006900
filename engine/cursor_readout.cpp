/*
 * Finds what each shown input read at the cursor's time and turns the result into text. ReadCursor
 * takes the last point of each series at or before that time, removes the input's lane offset and
 * puts the entry nearest to the cursor's height first. NearestChannel relies on that order, and
 * ReadoutText writes the time and then one line per entry in the same order.
 */
#include "engine/cursor_readout.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/date_time.h"
#include "common/number_format.h"

namespace velnoris {
namespace {

// Also the divisor for default names: channel 70 leaves 6 and is named DIn_006.
constexpr int kFirstDigitalChannel = 64;
constexpr int kValueDecimals = 3;
constexpr const char* kNoValue = "\x97";  // em dash in cp1252

// Measured on the stored value, with the lane offset still in it. Infinity never passes the strict
// comparison in ReadCursor, so an entry without a finite value is not picked as nearest.
double Distance(const ReadoutEntry& e, double cursorValue) {
  if (!e.hasValue || !std::isfinite(e.stored)) return std::numeric_limits<double>::infinity();
  return std::abs(e.stored - cursorValue);
}

}  // namespace

int CursorReadout::NearestChannel() const {
  return !entries.empty() && entries.front().hasValue ? entries.front().channel : -1;
}

long LastPointAtOrBefore(const series::Series& s, double time) {
  if (std::isnan(time)) return -1;
  // The first point later than `time`; the one before it is the answer (equal times: the last
  // of them, the latest value given for that time).
  const std::size_t after = s.LowerBound(std::nextafter(time, HUGE_VAL));
  // For times 1, 2, 2, 3 and a cursor at 2, the first later point is index 3 and the answer is 2.
  // A cursor before the first point gives 0 - 1 = -1, meaning no point.
  return static_cast<long>(after) - 1;
}

CursorReadout ReadCursor(const series::ChartSeries& series, const std::vector<ShownInput>& inputs,
                         double time, double cursorValue) {
  CursorReadout readout;
  readout.time = time;
  readout.entries.reserve(inputs.size());
  std::size_t nearest = 0;
  double best = std::numeric_limits<double>::infinity();
  for (const ShownInput& input : inputs) {
    if (input.channel < 0 || input.channel >= series::kSeriesCount) continue;
    ReadoutEntry e;
    e.channel = input.channel;
    // An input without a caption is named as its hidden series is: AIn_000, DIn_000...
    e.caption = !input.caption.empty() ? input.caption
                                       : StrPrintf(input.channel < kFirstDigitalChannel ? "AIn_%.3d" : "DIn_%.3d",
                                                   input.channel % kFirstDigitalChannel);
    e.digital = input.channel >= kFirstDigitalChannel;
    const series::Series& s = series[input.channel];
    const long i = LastPointAtOrBefore(s, time);
    if (i >= 0) {
      e.hasValue = true;
      e.stored = s.Point(static_cast<std::size_t>(i)).y;
      // The lane only shifts the curve on the chart: 12.5 stored in a lane at 10 reads as 2.5.
      const double value = e.stored - input.lane;
      e.value = e.digital ? series::DigitalStateFromFileValue(value) : value;
    }
    const double d = Distance(e, cursorValue);
    // The strict test keeps the earlier input on a tie. The size before push_back is the index
    // this entry is about to get.
    if (d < best) {
      best = d;
      nearest = readout.entries.size();
    }
    readout.entries.push_back(std::move(e));
  }
  // The nearest to the front, the others keeping their channel order.
  if (nearest > 0) {
    // Moved rather than swapped: A, B, C with C nearest becomes C, A, B, where a swap would give
    // C, B, A.
    ReadoutEntry first = std::move(readout.entries[nearest]);
    readout.entries.erase(readout.entries.begin() + static_cast<long>(nearest));
    readout.entries.insert(readout.entries.begin(), std::move(first));
  }
  return readout;
}

std::string FormatReadoutTime(double days) {
  const LocalDateTime t = LocalDateTimeFromDays(days);
  char text[48];
  // The year keeps two digits, so 5 March 2024 begins "05/03/24-".
  std::snprintf(text, sizeof text, "%02d/%02d/%02d-%02d:%02d:%02d.%03d", t.day, t.month, t.year % 100,
                t.hour, t.minute, t.second, t.millisecond);
  return text;
}

std::string FormatReadoutValue(const ReadoutEntry& entry, char decimalSeparator) {
  // Tested first, because the value field is only filled in when a point was found.
  if (!entry.hasValue) return kNoValue;
  if (entry.digital) return std::to_string(static_cast<int>(entry.value));
  const std::string fixed = FormatFixed18(entry.value, kValueDecimals, decimalSeparator);
  // An empty text from the fixed format means it gave no result, and the general format takes
  // over.
  if (!fixed.empty()) return fixed;
  return FormatGeneral(entry.value, decimalSeparator);
}

std::string ReadoutText(const CursorReadout& readout, char decimalSeparator) {
  std::string text = FormatReadoutTime(readout.time);
  for (const ReadoutEntry& e : readout.entries) {
    text += '\n';
    text += e.caption;
    text += " : ";
    text += FormatReadoutValue(e, decimalSeparator);
  }
  return text;
}

}  // namespace velnoris
