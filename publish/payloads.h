#pragma once
// The JSON of the published messages (UTF-8), made from plain values: texts come in cp1252, as
// the core holds them, and go out in UTF-8. Times are ISO 8601 local times with milliseconds and
// the offset from UTC ("2027-01-04T19:45:12.345+01:00").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"

namespace velnoris::publish {

// "YYYY-MM-DDThh:mm:ss.mmm+hh:mm"; offset in minutes east of UTC.
std::string IsoTime(const LocalDateTime& t, int utcOffsetMinutes);

struct StationState {
  std::string plugin;      // the plug-in's name ("_Simulation"); empty: none loaded
  int32_t intervalMs = 0;  // the capture interval
  bool capturing = false;
  std::string time;        // IsoTime of the moment
  std::string version;     // the program's version
};
// {"state":"online","plugin":...,"interval_ms":...,"capturing":...,"time":...,"version":...}
std::string OnlineStatus(const StationState& state);
// {"state":"offline"}, with "time" when it is given (a clean stop; the last will has none).
std::string OfflineStatus(std::string_view time);

// One input of the table: its number (0-63 analog, 64-127 digital) and caption.
struct InputName {
  int channel = 0;
  std::string caption;  // cp1252
  bool digital = false;  // its value goes out as the state, 0 or 1
};
// {"time":...,"inputs":[{"channel":0,"caption":...,"value":1.25},...]}: values[i] belongs to
// inputs[i]; a digital input's value is its state, 0 or 1; a value that is not a finite number
// is null.
std::string SamplesPayload(std::string_view time, const std::vector<InputName>& inputs,
                           const double* values, std::size_t count);

// {"event":"start"|"end","channel":...,"caption":...,"value":...,"time":...}
struct AlarmChange {
  bool start = true;  // the input went into alarm; false: back to its nominal condition
  InputName input;
  double value = 0.0;
  std::string time;
};
std::string AlarmPayload(const AlarmChange& change);

// {"name":...,"path":...,"start":...,"end":...,"points":...,"inputs":[{"channel":...,
// "caption":...}],"file":{"encoding":"base64","size":...,"data":...}}; "file" only when the
// file's bytes are given (the data files are cp1252 text: base64 keeps every byte as written).
struct RecordWritten {
  std::string path;    // cp1252
  std::string start;   // time of the first point; empty: no point
  std::string end;     // time of the last point
  std::size_t points = 0;
  std::vector<InputName> inputs;
  const std::string* fileBytes = nullptr;
};
std::string RecordPayload(const RecordWritten& record);

// RFC 4648 base64, with padding.
std::string Base64(std::string_view bytes);

}  // namespace velnoris::publish
