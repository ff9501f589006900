/*
 * Checks the topic prefix a user enters and builds the default prefix, client id and topic names.
 * A bad prefix is refused with a message, whereas host and user names are quietly altered by
 * AsLevel until they fit one topic level. TopicsUnder does no checking, so its prefix should have
 * passed TopicPrefixProblem first.
 */
#include "publish/topics.h"

#include <string>

#include "common/cp1252.h"

namespace velnoris::publish {
namespace {

// The literal is split after \xE9 because the "f" that follows would otherwise be read as another
// hex digit.
std::string Quoted(std::string_view prefix) { return "Le pr\xE9" "fixe des sujets \"" + std::string(prefix) + "\" "; }

// A name as one topic level: nothing that splits it or makes it a filter.
std::string AsLevel(std::string_view name, std::string_view fallback) {
  std::string level;
  for (const char c : name) level += (c == '/' || c == '+' || c == '#' || c == '\0') ? '_' : c;
  // Must come before front(), which needs a non-empty string.
  if (level.empty()) level = fallback;
  if (level.front() == '$') level.front() = '_';
  return level;
}

}  // namespace

std::string TopicPrefixProblem(std::string_view prefix) {
  if (prefix.empty()) return "Le pr\xE9" "fixe des sujets est vide.";
  if (prefix.find('\0') != std::string_view::npos)
    return "Le pr\xE9" "fixe des sujets contient un caract\xE8re nul.";
  if (prefix.find_first_of("+#") != std::string_view::npos)
    return Quoted(prefix) + "contient \"+\" ou \"#\" : ce sont des jokers, un pr\xE9" "fixe ne peut pas en contenir.";
  if (prefix.front() == '$')
    return Quoted(prefix) + "commence par \"$\" : ces sujets sont r\xE9serv\xE9s au serveur.";
  if (prefix.front() == '/' || prefix.back() == '/' || prefix.find("//") != std::string_view::npos)
    return Quoted(prefix) + "contient un niveau vide (\"/\" au d\xE9" "but, \xE0 la fin ou doubl\xE9).";
  return {};
}

std::string DefaultTopicPrefix(std::string_view hostName) {
  return "velnoris/" + AsLevel(hostName, "station");
}

std::string DefaultClientId(std::string_view hostName, std::string_view userName, long processId) {
  return "velnoris-" + AsLevel(hostName, "station") + "-" + AsLevel(userName, "utilisateur") + "-" +
         std::to_string(processId);
}

StationTopics TopicsUnder(std::string_view prefix) {
  const std::string base = Cp1252ToUtf8(prefix) + "/";
  // Follows the field order of StationTopics; the prefix "lab/pc1" gives "lab/pc1/status" first.
  return {base + "status", base + "samples", base + "alarms", base + "records"};
}

}  // namespace velnoris::publish
