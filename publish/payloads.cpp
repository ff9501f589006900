/*
 * Turns plain station, sample, alarm and record values into the JSON text of the published
 * messages. Each payload function builds an ordered JSON object, in which keys stay in insertion
 * order, and serialises it with dump(). Captions, plug-in names and paths are converted from
 * cp1252 first, because dump() throws on text that is not valid UTF-8.
 */
#include "publish/payloads.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "common/cp1252.h"
#include "common/paths.h"

namespace velnoris::publish {
namespace {

// Keys in the order written here: the state first, as a reader scanning the messages expects.
using json = nlohmann::ordered_json;

// JSON has no notation for NaN or infinity, so null is chosen here explicitly.
json Number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

json ValueOf(const InputName& input, double value) {
  if (input.digital) return value != 0 ? 1 : 0;
  return Number(value);
}

json NameOf(const InputName& input) {
  return {{"channel", input.channel}, {"caption", Cp1252ToUtf8(input.caption)}};
}

}  // namespace

// The sign is written apart from the magnitude, so that neither division nor remainder sees a
// negative number: -210 gives 210, then 3 and 30, hence "-03:30".
std::string IsoTime(const LocalDateTime& t, int utcOffsetMinutes) {
  const int offset = std::abs(utcOffsetMinutes);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", t.year, t.month,
                t.day, t.hour, t.minute, t.second, t.millisecond, utcOffsetMinutes < 0 ? '-' : '+',
                offset / 60, offset % 60);
  return text;
}

std::string OnlineStatus(const StationState& state) {
  json status = {{"state", "online"},
                 {"plugin", Cp1252ToUtf8(state.plugin)},
                 {"interval_ms", state.intervalMs},
                 {"capturing", state.capturing},
                 {"time", state.time},
                 {"version", state.version}};
  return status.dump();
}

std::string OfflineStatus(std::string_view time) {
  json status = {{"state", "offline"}};
  if (!time.empty()) status["time"] = std::string(time);
  return status.dump();
}

std::string SamplesPayload(std::string_view time, const std::vector<InputName>& inputs,
                           const double* values, std::size_t count) {
  json list = json::array();
  // Stops at the shorter of the two lengths, so neither the names nor the values are read past
  // their end.
  for (std::size_t i = 0; i < count && i < inputs.size(); ++i) {
    json input = NameOf(inputs[i]);
    input["value"] = ValueOf(inputs[i], values[i]);
    list.push_back(std::move(input));
  }
  return json{{"time", std::string(time)}, {"inputs", std::move(list)}}.dump();
}

std::string AlarmPayload(const AlarmChange& change) {
  json alarm = {{"event", change.start ? "start" : "end"}};
  // Appends channel and caption after "event", which keeps the event first in the text.
  alarm.update(NameOf(change.input));
  alarm["value"] = ValueOf(change.input, change.value);
  alarm["time"] = change.time;
  return alarm.dump();
}

std::string RecordPayload(const RecordWritten& record) {
  json inputs = json::array();
  for (const InputName& input : record.inputs) inputs.push_back(NameOf(input));
  json payload = {{"name", Cp1252ToUtf8(ExtractFileName(record.path))},
                  {"path", Cp1252ToUtf8(record.path)},
                  {"start", record.start.empty() ? json(nullptr) : json(record.start)},
                  {"end", record.end.empty() ? json(nullptr) : json(record.end)},
                  {"points", record.points},
                  {"inputs", std::move(inputs)}};
  // The pointer tells "not given" from "empty": an empty file still gets a "file" object, with
  // size 0 and empty data.
  if (record.fileBytes != nullptr) {
    payload["file"] = {{"encoding", "base64"},
                       {"size", record.fileBytes->size()},
                       {"data", Base64(*record.fileBytes)}};
  }
  return payload.dump();
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for each group of three bytes, the last one rounded up: 4 bytes give 6 / 3 * 4
  // = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Through unsigned char, since a plain char may be signed and a byte such as 0xE9 would then
    // spread its sign over the upper bits.
    const uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[n >> 18];
    out += kDigits[(n >> 12) & 63];
    out += kDigits[(n >> 6) & 63];
    out += kDigits[n & 63];
  }
  // One or two bytes are left, padded with zero bits: "M" (77) gives digits 19 and 16, hence
  // "TQ==", while "Ma" gives "TWE=".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                       (two ? static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 : 0u);
    out += kDigits[n >> 18];
    out += kDigits[(n >> 12) & 63];
    out += two ? kDigits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace velnoris::publish
