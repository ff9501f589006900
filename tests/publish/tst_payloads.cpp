// The published JSON, byte for byte: keys in their order, texts from cp1252 to UTF-8 and escaped,
// numbers as they were read, a value that is not a number as null, the record file in base64.
#include "publish/payloads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velnoris::publish {
namespace {

// The offset is in minutes and is only written out, never added to the time: 345 is 5 * 60 + 45
// and gives +05:45, and -330 gives -05:30 with the sign written once. Short fields are padded, so
// 7 ms becomes .007.
TEST(Payloads, IsoTimeWithMillisecondsAndTheOffset) {
  struct Case {
    LocalDateTime t;
    int offset;
    const char* text;
  };
  const Case cases[] = {
      {{2027, 1, 4, 19, 45, 12, 345}, 60, "2027-01-04T19:45:12.345+01:00"},
      {{2027, 7, 14, 8, 5, 9, 7}, 120, "2027-07-14T08:05:09.007+02:00"},
      {{1999, 12, 31, 23, 59, 59, 999}, 0, "1999-12-31T23:59:59.999+00:00"},
      {{2027, 3, 1, 0, 0, 0, 0}, -330, "2027-03-01T00:00:00.000-05:30"},
      {{2027, 3, 1, 0, 0, 0, 0}, 345, "2027-03-01T00:00:00.000+05:45"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsoTime(c.t, c.offset), c.text);
}

TEST(Payloads, StatusOnlineWithPluginAndIntervalOfflineWithOrWithoutTime) {
  StationState state;
  state.plugin = "_Simulation";
  state.intervalMs = 100;
  state.capturing = true;
  state.time = "2027-01-04T19:45:12.345+01:00";
  state.version = "1.2.0";
  EXPECT_EQ(OnlineStatus(state),
            R"({"state":"online","plugin":"_Simulation","interval_ms":100,"capturing":true,)"
            R"("time":"2027-01-04T19:45:12.345+01:00","version":"1.2.0"})");
  // An empty plugin keeps its key, whereas an empty time further down drops the key from the
  // offline status.
  state.plugin = "";
  state.capturing = false;
  EXPECT_EQ(OnlineStatus(state),
            R"({"state":"online","plugin":"","interval_ms":100,"capturing":false,)"
            R"("time":"2027-01-04T19:45:12.345+01:00","version":"1.2.0"})");
  EXPECT_EQ(OfflineStatus(""), R"({"state":"offline"})");
  EXPECT_EQ(OfflineStatus("2027-01-04T20:00:00.000+01:00"),
            R"({"state":"offline","time":"2027-01-04T20:00:00.000+01:00"})");
}

TEST(Payloads, SamplesOfOneTickCaptionsInUtf8NotANumberAsNull) {
  // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
  // and the next letter, e, is one.
  const std::vector<InputName> inputs = {
      {0, "Entr\xE9" "e_A1"}, {5, "Pression \"cuve\" \\ 2"}, {64, "Porte", true}, {70, "Ligne\t1", true}};
  // Matched to the inputs by position and not by channel: channel 64 takes the third value.
  const double values[] = {1.25, std::numeric_limits<double>::quiet_NaN(), 1, 0};  // digital: states
  EXPECT_EQ(SamplesPayload("2027-01-04T19:45:12.345+01:00", inputs, values, 4),
            "{\"time\":\"2027-01-04T19:45:12.345+01:00\",\"inputs\":["
            "{\"channel\":0,\"caption\":\"Entr\xC3\xA9" "e_A1\",\"value\":1.25},"
            "{\"channel\":5,\"caption\":\"Pression \\\"cuve\\\" \\\\ 2\",\"value\":null},"
            "{\"channel\":64,\"caption\":\"Porte\",\"value\":1},"
            "{\"channel\":70,\"caption\":\"Ligne\\t1\",\"value\":0}]}");
  // Fewer values than inputs (or none): only those given.
  EXPECT_EQ(SamplesPayload("t", inputs, values, 1),
            "{\"time\":\"t\",\"inputs\":[{\"channel\":0,\"caption\":\"Entr\xC3\xA9" "e_A1\",\"value\":1.25}]}");
  // The shorter side decides: four values without inputs give an empty array.
  EXPECT_EQ(SamplesPayload("t", {}, values, 4), R"({"time":"t","inputs":[]})");
  // JSON has no way to write infinity, so it becomes null just as NaN does.
  const double infinite[] = {std::numeric_limits<double>::infinity()};
  EXPECT_EQ(SamplesPayload("t", inputs, infinite, 1),
            "{\"time\":\"t\",\"inputs\":[{\"channel\":0,\"caption\":\"Entr\xC3\xA9" "e_A1\",\"value\":null}]}");
}

TEST(Payloads, AlarmStartAndEnd) {
  AlarmChange change{true, {3, "Temp\xE9rature"}, 81.5, "2027-01-04T19:45:12.345+01:00"};
  EXPECT_EQ(AlarmPayload(change),
            "{\"event\":\"start\",\"channel\":3,\"caption\":\"Temp\xC3\xA9rature\",\"value\":81.5,"
            "\"time\":\"2027-01-04T19:45:12.345+01:00\"}");
  change.start = false;
  // A digital input's number is not written as it stands: -0.5 goes out as state 1, while the 81.5
  // above is kept.
  change.value = -0.5;
  change.input = {65, "Arr\xEAt", true};
  EXPECT_EQ(AlarmPayload(change),
            "{\"event\":\"end\",\"channel\":65,\"caption\":\"Arr\xC3\xAAt\",\"value\":1,"
            "\"time\":\"2027-01-04T19:45:12.345+01:00\"}");
}

TEST(Payloads, RecordDescriptionWithTheFileInBase64OnlyWhenGiven) {
  RecordWritten record;
  // The expected name is the part after the last slash; a path without a folder, as in the last
  // check, gives the same text for both.
  record.path = "/srv/Records/04_01_2027_3.dat";
  record.start = "2027-01-04T19:45:12.345+01:00";
  record.end = "2027-01-04T19:45:22.345+01:00";
  record.points = 101;
  record.inputs = {{0, "A\xE9"}, {64, "D"}};
  // Left without its closing brace, so the second check can append the file object to the same
  // text.
  const std::string without =
      "{\"name\":\"04_01_2027_3.dat\",\"path\":\"/srv/Records/04_01_2027_3.dat\","
      "\"start\":\"2027-01-04T19:45:12.345+01:00\",\"end\":\"2027-01-04T19:45:22.345+01:00\","
      "\"points\":101,\"inputs\":[{\"channel\":0,\"caption\":\"A\xC3\xA9\"},{\"channel\":64,\"caption\":\"D\"}]";
  EXPECT_EQ(RecordPayload(record), without + "}");
  // Four bytes: A, E9, CR and LF. Converted to UTF-8 first, E9 would take two bytes, and both size
  // and data would differ.
  const std::string bytes = "A\xE9\r\n";  // cp1252 as the file holds it, not UTF-8
  // Only a pointer is stored, so bytes has to stay alive until RecordPayload has run.
  record.fileBytes = &bytes;
  EXPECT_EQ(RecordPayload(record), without + ",\"file\":{\"encoding\":\"base64\",\"size\":4,\"data\":\"QekNCg==\"}}");
  // Times never set come out as null, while points and inputs keep their keys with 0 and an empty
  // array.
  RecordWritten empty;
  empty.path = "r.dat";
  EXPECT_EQ(RecordPayload(empty),
            R"({"name":"r.dat","path":"r.dat","start":null,"end":null,"points":0,"inputs":[]})");
}

TEST(Payloads, Base64OfTheStandardVectorsAndEveryByte) {
  struct Case {
    std::string in;
    const char* out;
  };
  // One byte left over gives two padding signs, two give one. The explicit length 3 is needed
  // because a string built from a plain literal would end at its leading zero byte. The bytes 00
  // FF FE split into the six-bit values 0, 15, 63, 62, which are A, P, / and +; this also catches
  // bytes above 7F being treated as negative.
  const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                        {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"}, {std::string("\0\xFF\xFE", 3), "AP/+"},
                        {"\xFB\xEF", "++8="}};
  for (const Case& c : cases) EXPECT_EQ(Base64(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace velnoris::publish
