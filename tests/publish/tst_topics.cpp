// The topic prefix: what can never be used (a wildcard would subscribe nothing but publish
// nowhere useful, "$" names the broker's own topics), the defaults made from the host and the
// user, and the four topics in UTF-8.
#include "publish/topics.h"

#include <gtest/gtest.h>

namespace velnoris::publish {
namespace {

TEST(TopicPrefix, PlainTopicNamesAreAccepted) {
  for (const char* prefix : {"velnoris/poste7", "usine", "usine/hall 2/poste-7", "a/b/c/d",
                             "velnoris/caf\xE9", "x$y", "velnoris/$x"}) {
    EXPECT_EQ(TopicPrefixProblem(prefix), "") << prefix;
  }
}

TEST(TopicPrefix, WildcardsEmptyLevelsSystemTopicsAndNulAreRefusedWithTheReason) {
  struct Case {
    std::string prefix;
    const char* says;  // a part of the message
  };
  const Case cases[] = {
      {"", "est vide"},
      {"velnoris/#", "jokers"},
      {"velnoris/+/x", "jokers"},
      {"#", "jokers"},
      {"a+b", "jokers"},
      {"$SYS/x", "r\xE9serv\xE9s"},
      {"/velnoris", "niveau vide"},
      {"velnoris/", "niveau vide"},
      {"velnoris//poste", "niveau vide"},
      {"/", "niveau vide"},
      {std::string("velnoris\0x", 10), "caract\xE8re nul"},
  };
  for (const Case& c : cases) {
    const std::string problem = TopicPrefixProblem(c.prefix);
    EXPECT_NE(problem.find(c.says), std::string::npos) << c.prefix << ": " << problem;
  }
}

TEST(TopicPrefix, DefaultsFromHostAndUserAreUsablePrefixesAndIds) {
  struct Case {
    const char* host;
    const char* user;
    const char* prefix;
    long pid;
    const char* clientId;
  };
  const Case cases[] = {
      {"poste7", "marie", "velnoris/poste7", 4242, "velnoris-poste7-marie-4242"},
      {"", "", "velnoris/station", 1, "velnoris-station-utilisateur-1"},
      {"a/b+c#d", "u/v", "velnoris/a_b_c_d", 77, "velnoris-a_b_c_d-u_v-77"},
      {"$host", "root", "velnoris/_host", 9, "velnoris-_host-root-9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultTopicPrefix(c.host), c.prefix);
    EXPECT_EQ(DefaultClientId(c.host, c.user, c.pid), c.clientId);
    EXPECT_EQ(TopicPrefixProblem(DefaultTopicPrefix(c.host)), "") << c.host;
  }
}

TEST(TopicPrefix, FourTopicsUnderThePrefixInUtf8) {
  const StationTopics topics = TopicsUnder("usine/caf\xE9");
  EXPECT_EQ(topics.status, "usine/caf\xC3\xA9/status");
  EXPECT_EQ(topics.samples, "usine/caf\xC3\xA9/samples");
  EXPECT_EQ(topics.alarms, "usine/caf\xC3\xA9/alarms");
  EXPECT_EQ(topics.records, "usine/caf\xC3\xA9/records");
}

}  // namespace
}  // namespace velnoris::publish
