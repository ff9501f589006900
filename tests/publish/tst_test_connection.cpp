// "Tester la connexion" against real brokers: open, with logins, with TLS.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include "tests/publish/broker_security.h"
#include "tests/publish/outbox_support.h"
#include "tests/support/test_broker.h"

namespace velnoris::publish {
namespace {

using namespace std::chrono_literals;
using test::SettingsFor;
using test_support::TestBroker;

constexpr auto kDeadline = 5s;
// The expected parts are Latin-1 like the answers: \xE9 is one byte here, where UTF-8 would take
// two and not match.
constexpr const char* kUnverified = "n'a pas pu \xEAtre v\xE9rifi\xE9";

struct Case {
  const char* what;
  SessionSettings settings;
  const char* expected;  // "" for accepted, else a part of the answer
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string answer = TestConnection(c.settings, kDeadline);
    // Accepted needs its own comparison: find("") succeeds at position 0 of any string, so an
    // error text would pass as accepted.
    if (*c.expected == '\0') {
      EXPECT_EQ(answer, "");
    } else {
      EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
    }
  }
}

TEST(TestConnection, AnOpenBrokerAcceptsAndAMissingOneIsUnreachable) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start());
  // Nobody listens on this port, and .invalid is a reserved ending that does not resolve: a
  // refused connection and a failed lookup get the same answer.
  const std::string nobody = "mqtt://127.0.0.1:" + std::to_string(test_support::FreeLoopbackPort());
  Check({
      {"open", SettingsFor(broker.Address(), "probe"), ""},
      {"no client id", SettingsFor(broker.Address(), ""), ""},
      {"nobody listens", SettingsFor(nobody, "probe"), "injoignable"},
      {"unknown host", SettingsFor("mqtt://no-such-host.invalid:1883", "probe"), "injoignable"},
  });
}

TEST(TestConnection, ALoginIsCheckedAndAnUnprotectedPasswordFileRefused) {
  TestBroker broker;
  broker.Configure(test::PasswordListener(broker.Folder(), "station", "right-one"));
  ASSERT_TRUE(broker.Start());
  const auto login = [&](const std::string& password, mode_t mode) {
    // The whole list of cases is built before Check connects even once, so each call needs its own
    // file; with a shared one, the last password and mode would apply to all the cases.
    static int n = 0;
    const std::string file = broker.Folder().PathOf("pw" + std::to_string(++n));
    // The chmod that follows sets the exact mode whatever the umask left at creation, so 0644
    // really is readable by others.
    test_support::WriteBytes(file, password + "\n");
    ::chmod(file.c_str(), mode);
    SessionSettings settings = SettingsFor(broker.Address(), "probe");
    settings.username = "station";
    settings.passwordFile = file;
    return settings;
  };
  // The password is right, so only the user name can cause the refusal.
  SessionSettings unknownUser = login("right-one", 0600);
  unknownUser.username = "stranger";
  Check({
      {"right password", login("right-one", 0600), ""},
      {"wrong password", login("wrong", 0600), "a refus\xE9 la connexion"},
      {"unknown user", unknownUser, "a refus\xE9 la connexion"},
      {"anonymous", SettingsFor(broker.Address(), "probe"), "a refus\xE9 la connexion"},
      {"file others can read", login("right-one", 0644), "chmod 600"},
  });
}

TEST(TestConnection, TlsChecksTheBrokersCertificateAndName) {
  TestBroker broker;
  const std::string listener = test::TlsListener(broker.Folder(), "ca");
  ASSERT_FALSE(listener.empty());
  ASSERT_TRUE(test::MakeAuthority(broker.Folder(), "other"));
  broker.Configure(listener);
  ASSERT_TRUE(broker.Start());
  const auto tls = [&](const char* host, const std::string& ca) {
    SessionSettings settings = SettingsFor(broker.Address("mqtts", host), "probe");
    settings.caFile = ca;
    return settings;
  };
  const std::string right = broker.Folder().PathOf("ca.crt");
  // An empty caFile falls back on the system's authorities, which do not know the one made for
  // this test. A missing file gets its own message, distinct from a failed verification.
  Check({
      {"right authority", tls("localhost", right), ""},
      {"another authority", tls("localhost", broker.Folder().PathOf("other.crt")), kUnverified},
      {"name not in the certificate", tls("127.0.0.1", right), kUnverified},
      {"system authorities", tls("localhost", ""), kUnverified},
      {"missing authority file", tls("localhost", broker.Folder().PathOf("none.crt")),
       "autorit\xE9 de certification"},
      {"plain to a TLS listener", SettingsFor(broker.Address("mqtt", "localhost"), "probe"),
       "injoignable"},
  });
}

TEST(TestConnection, ABrokerThatNeverAnswersEndsAtTheDeadline) {
  int fd = -1;
  std::string where;
  ASSERT_NO_FATAL_FAILURE(test::ListenWithoutServing(4, &fd, &where));
  // The system completes TCP connections on a listening socket even when nobody accepts them, so
  // the connection opens but no MQTT answer follows. The deadline is 300 ms because this test
  // waits for all of it.
  const std::string answer = TestConnection(SettingsFor(where, "probe"), 300ms);
  EXPECT_NE(answer.find("n'a pas r\xE9pondu"), std::string::npos) << answer;
  ::close(fd);
}

}  // namespace
}  // namespace velnoris::publish
