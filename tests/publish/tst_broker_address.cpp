/*
 * Runs ParseBrokerAddress over tables of good and bad texts, then checks that BrokerAddressText
 * undoes it. A good text yields an address with tls, host and port; a bad one yields no value and,
 * if the caller passed a place for it, a reason.
 */
#include "publish/broker_address.h"

#include <gtest/gtest.h>

namespace velnoris::publish {
namespace {

struct Accepted {
  const char* text;
  bool tls;
  const char* host;
  int port;
};

TEST(BrokerAddress, ReadsSchemeHostAndPortWithTheSchemesDefaultPort) {
  const Accepted cases[] = {
      {"mqtt://broker.local:1884", false, "broker.local", 1884},
      {"mqtt://broker.local", false, "broker.local", 1883},
      {"mqtts://broker.local", true, "broker.local", 8883},
      {"mqtts://10.0.0.7:9000", true, "10.0.0.7", 9000},
      {"mqtt://[::1]:1885", false, "::1", 1885},
      {"mqtts://[fe80::2]", true, "fe80::2", 8883},
      {"mqtt://host/", false, "host", 1883},
      {"mqtt://h:65535", false, "h", 65535},
      {"mqtt://h:1", false, "h", 1},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.text);
    std::string reason = "untouched";
    const auto address = ParseBrokerAddress(c.text, &reason);
    // Stops here on a refusal, since the checks below dereference the optional.
    ASSERT_TRUE(address.has_value()) << reason;
    EXPECT_EQ(address->tls, c.tls);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
}

TEST(BrokerAddress, RefusesWhatIsNotABrokerAddressAndSaysWhy) {
  // Ports 0 and 65536 lie just outside the accepted 1 to 65535; the twenty-digit one would
  // overflow even 64 bits.
  const char* const cases[] = {
      "", "broker.local:1883", "http://broker.local", "tcp://h:1883", "MQTT://h",
      "mqtt://", "mqtt://:1883", "mqtt://h:", "mqtt://h:0", "mqtt://h:65536", "mqtt://h:12ab",
      "mqtt://h:-1", "mqtt://h:1883:1", "mqtt://user@h", "mqtt://h h", "mqtt://-h",
      "mqtt://h/path", "mqtt://[::1", "mqtt://[::1]x", "mqtt://[::1]:", "mqtt://[zz]:1",
      "mqtt://h\n", "mqtt://h:99999999999999999999",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::string reason;
    EXPECT_FALSE(ParseBrokerAddress(text, &reason).has_value());
    EXPECT_FALSE(reason.empty());
  }
  EXPECT_FALSE(ParseBrokerAddress("nothing", nullptr).has_value());  // no reason asked for
}

TEST(BrokerAddress, WrittenBackReadsAsTheSameAddress) {
  // The port is written even when it is the scheme's default, so only texts that carry one come
  // back identical.
  for (const char* text : {"mqtt://a.b:1", "mqtts://c:8883", "mqtt://[::1]:1883"}) {
    SCOPED_TRACE(text);
    const auto address = ParseBrokerAddress(text, nullptr);
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(BrokerAddressText(*address), text);
  }
}

}  // namespace
}  // namespace velnoris::publish
