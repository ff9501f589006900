#pragma once
// The station's topics: one prefix of the user's, under which the four topics go. The prefix is
// a plain topic name: it can never become a filter that reaches other stations' topics, nor a
// broker's own "$SYS" topics.
#include <string>
#include <string_view>

namespace velnoris::publish {

struct StationTopics {
  std::string status;   // retained "online" / "offline"
  std::string samples;  // each published tick's values
  std::string alarms;   // each change of an input's alarm state
  std::string records;  // each record file written
};

// Empty when `prefix` (cp1252, as in the settings) may be used; otherwise the user's message,
// French, cp1252. Refused: an empty prefix, the wildcards "+" and "#", an empty level ("a//b",
// a leading or trailing "/"), a leading "$" and a NUL byte.
std::string TopicPrefixProblem(std::string_view prefix);

// "velnoris/<host name>"; a character of the host name that a topic level cannot hold ("/",
// "+", "#", NUL) becomes "_", and a host without a name is "station".
std::string DefaultTopicPrefix(std::string_view hostName);
// "velnoris-<host name>-<user>-<process id>", the names reduced as above. A broker keeps one
// connection per client id and drops the older one when a second comes: the process id keeps
// two stations of one user on one host (a window and a headless run, say) apart.
std::string DefaultClientId(std::string_view hostName, std::string_view userName, long processId);

// The four topics under `prefix` (cp1252), in UTF-8 as the broker takes them.
StationTopics TopicsUnder(std::string_view prefix);

}  // namespace velnoris::publish
