// The outbox against a real broker started by each test.
#include "publish/outbox.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "tests/publish/broker_security.h"
#include "tests/publish/outbox_support.h"
#include "tests/support/test_broker.h"

namespace velnoris::publish {
namespace {

using namespace std::chrono_literals;
using test::Durable;
using test::RecordingListener;
using test::Sample;
using test::SettingsFor;
using test_support::TestBroker;
using test_support::TestSubscriber;
using test_support::WaitUntil;

// Both ends are included: stem "a" with 1 and 3 gives a1, a2, a3. The tests build both what they
// post and what they expect from it, so a gap, a repeat or a swap shows in one comparison.
std::vector<std::string> Numbered(const std::string& stem, int from, int to) {
  std::vector<std::string> texts;
  for (int i = from; i <= to; ++i) texts.push_back(stem + std::to_string(i));
  return texts;
}

// Each text at its first arrival, in the order of arrival.
std::vector<std::string> FirstOfEach(const std::vector<std::string>& texts) {
  std::vector<std::string> first;
  std::set<std::string> seen;
  for (const std::string& text : texts) {
    // insert says in second whether the text was new, so a1, a2, a1, a3 becomes a1, a2, a3.
    if (seen.insert(text).second) first.push_back(text);
  }
  return first;
}

TEST(Outbox, DeliversSamplesAndDurableMessagesToASubscriber) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start());
  TestSubscriber subscriber(broker.Port(), "st/#");
  // Without this wait a post could reach the broker before the subscription does, and a broker
  // passes a message that is not retained only to those subscribed at that moment.
  ASSERT_TRUE(subscriber.WaitSubscribed());
  RecordingListener listener;
  Outbox outbox(SettingsFor(broker.Address(), "station-a"), OutboxLimits{}, &listener);
  // A sample is refused while there is no connection, so the checked Post below depends on this
  // wait. Durable messages would simply queue.
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().connected; }));
  EXPECT_EQ(listener.ConnectedCount(), 1);

  for (const std::string& text : Numbered("alarm ", 1, 5)) {
    outbox.Post(Durable("st/alarms", text));
    outbox.Post(Durable("st/+/wildcard", "never"));  // no broker takes it: dropped, told
  }
  EXPECT_TRUE(outbox.Post(Sample("st/samples", "one tick")));
  // Five alarms and one sample; the wildcard messages never arrive and are not counted.
  ASSERT_TRUE(subscriber.WaitFor(6));
  // Split by topic because the test fixes the order only among the alarms; the sample may arrive
  // anywhere between them.
  std::vector<std::string> alarms;
  std::vector<std::string> samples;
  for (const auto& r : subscriber.Messages()) {
    (r.topic == "st/alarms" ? alarms : samples).push_back(r.payload);
  }
  EXPECT_EQ(alarms, Numbered("alarm ", 1, 5));
  EXPECT_EQ(samples, std::vector<std::string>{"one tick"});
  // The subscriber can have a message before the outbox has seen its acknowledgement, so the
  // counter is waited for and not just read.
  EXPECT_TRUE(WaitUntil([&] { return outbox.Stats().sent == 6; }));
  EXPECT_EQ(outbox.Stats().durableWaiting, 0u);
  EXPECT_EQ(outbox.Stats().droppedDurable, 5u);
  ASSERT_EQ(listener.Problems().size(), 1u);  // told once
  EXPECT_NE(listener.Problems()[0].find("st/+/wildcard"), std::string::npos);
}

// A broker publishes the will when a connection ends without a proper disconnect. Stop therefore
// has to deliver its last message and then close the session in good order.
TEST(Outbox, CleanStopSendsTheFinalStatusAndNotTheWill) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start());
  TestSubscriber subscriber(broker.Port(), "st/status");
  ASSERT_TRUE(subscriber.WaitSubscribed());
  SessionSettings settings = SettingsFor(broker.Address(), "station-b");
  settings.willTopic = "st/status";
  settings.willPayload = "will";
  {
    Outbox outbox(settings, OutboxLimits{}, nullptr);
    outbox.Post(Durable("st/status", "online", true));
    ASSERT_TRUE(subscriber.WaitFor(1));
    outbox.Stop(2s, Durable("st/status", "stopped", true));
  }
  // A marker sent after the stop: a will would have come before it.
  TestSubscriber other(broker.Port(), "st/none", "marker");
  {
    Outbox marker(SettingsFor(broker.Address(), "marker-sender"), OutboxLimits{}, nullptr);
    marker.Post(Durable("st/status", "marker"));
    ASSERT_TRUE(subscriber.WaitFor(3));
  }
  EXPECT_EQ(subscriber.Payloads(), (std::vector<std::string>{"online", "stopped", "marker"}));
}

// With nobody listening, a sample is refused by Post while a durable message is accepted and
// waits. Every attempt fails for the same reason, so a single problem is expected however often
// the outbox retries.
TEST(Outbox, SamplesThatCannotGoAreDroppedAndCountedAndTheTroubleToldOnce) {
  const int port = test_support::FreeLoopbackPort();  // nobody listens
  RecordingListener listener;
  Outbox outbox(SettingsFor("mqtt://127.0.0.1:" + std::to_string(port), "station-c"),
                OutboxLimits{}, &listener);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(outbox.Post(Sample("st/samples", "x")));
  EXPECT_TRUE(outbox.Post(Durable("st/alarms", "kept")));
  // Three attempts: 0 s, then 0.5 s and 1 s later.
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().connectionAttempts >= 3; }));
  // Taken once, so the checks below look at one set of figures while the retries go on.
  const OutboxStats stats = outbox.Stats();
  EXPECT_EQ(stats.droppedSamples, 10u);
  EXPECT_EQ(stats.durableWaiting, 1u);
  EXPECT_FALSE(stats.connected);
  ASSERT_EQ(listener.Problems().size(), 1u);
  EXPECT_NE(listener.Problems()[0].find("injoignable"), std::string::npos) << listener.Problems()[0];
  EXPECT_EQ(stats.lastProblem, listener.Problems()[0]);
}

// Ten messages pass, the broker stops, fifty durable ones pile up, and after the restart all sixty
// must arrive in order. With five held in memory, forty-five of the fifty go to the spool file, so
// the order has to survive the passage from memory to file and back.
TEST(Outbox, BrokerRestartLosesNoDurableMessageAndKeepsTheirOrder) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start());
  TestSubscriber subscriber(broker.Port(), "st/alarms");
  ASSERT_TRUE(subscriber.WaitSubscribed());
  RecordingListener listener;
  OutboxLimits limits;
  limits.durable = 5;  // the rest of what waits goes to the spool file
  limits.spoolFile = broker.Folder().PathOf("outbox.spool");
  Outbox outbox(SettingsFor(broker.Address(), "station-d"), limits, &listener);
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().connected; }));
  for (const std::string& text : Numbered("a", 1, 10)) outbox.Post(Durable("st/alarms", text));
  ASSERT_TRUE(subscriber.WaitFor(10));
  // Acknowledged by the broker, so none of these is in flight (QoS 1 would send it again).
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().sent == 10; }));

  broker.Stop();
  // Waits until the outbox itself has noticed the loss. Before that, a sample could still be
  // accepted and the twenty refusals below would fall short.
  ASSERT_TRUE(WaitUntil([&] { return !outbox.Stats().connected; }));
  for (const std::string& text : Numbered("a", 11, 60)) outbox.Post(Durable("st/alarms", text));
  int refused = 0;
  for (int i = 0; i < 20; ++i) refused += outbox.Post(Sample("st/samples", "s")) ? 0 : 1;
  EXPECT_EQ(refused, 20);
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().durableWaiting == 50; }));
  EXPECT_TRUE(std::filesystem::exists(limits.spoolFile));

  ASSERT_TRUE(broker.Start());
  // Both the outbox and the subscriber have to find the broker again, hence the longer limit.
  // Distinct texts are counted, because a repeated a10 could otherwise stand in for a missing a60.
  ASSERT_TRUE(WaitUntil([&] { return FirstOfEach(subscriber.Payloads()).size() >= 60; }, 30s));
  // The broker may hand the subscriber again what it had not acknowledged before the stop;
  // the outbox itself sends each message once after its acknowledgement (sent == 60 below).
  EXPECT_EQ(FirstOfEach(subscriber.Payloads()), Numbered("a", 1, 60));
  // Sixty messages, plus at most the ten from before the stop handed out a second time.
  EXPECT_LE(subscriber.Count(), 70u);
  // The last acknowledgements may trail the deliveries, and the file and the counters below are
  // settled only once nothing waits.
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().durableWaiting == 0; }));
  EXPECT_FALSE(std::filesystem::exists(limits.spoolFile));  // all delivered: it goes
  const OutboxStats stats = outbox.Stats();
  EXPECT_EQ(stats.droppedSamples, 20u);
  EXPECT_EQ(stats.droppedDurable, 0u);
  EXPECT_EQ(stats.sent, 60u);
  // One connection at the start and one after the restart.
  EXPECT_EQ(listener.ConnectedCount(), 2);
  // Told once per loss: the connection in between makes the second loss news again.
  broker.Stop();
  ASSERT_TRUE(WaitUntil([&] { return !outbox.Stats().connected; }));
  // Counts only the problems that speak of a lost connection, since the time without a broker can
  // add others, such as one about an unreachable broker.
  const auto losses = [&] {
    int lost = 0;
    for (const std::string& problem : listener.Problems()) {
      lost += problem.find("perdue") != std::string::npos ? 1 : 0;
    }
    return lost;
  };
  // The result is deliberately left unused: if the wait runs out, the comparison below fails and
  // shows the number of losses seen.
  WaitUntil([&] { return losses() >= 2; });
  const int lost = losses();
  EXPECT_EQ(lost, 2);
}

// Three outboxes use the same spool file in turn: the first never meets a broker and leaves its
// messages there, the second delivers them, and the third must find nothing left.
TEST(Outbox, WhatAStoppedOutboxCouldNotDeliverGoesOutWithTheNextOneOnce) {
  TestBroker broker;
  OutboxLimits limits;
  limits.durable = 4;
  limits.spoolFile = broker.Folder().PathOf("outbox.spool");
  // Read before the broker starts and used by all three outboxes, so the address has to stay the
  // same once it runs.
  const SessionSettings settings = SettingsFor(broker.Address(), "station-e");
  {
    Outbox away(settings, limits, nullptr);  // the broker is not started yet
    for (const std::string& text : Numbered("r", 1, 12)) away.Post(Durable("st/records", text));
    away.Stop(300ms, Message{});
    // Four messages fit in memory and eight are already in the file. Stop has to add the four, or
    // the next outbox would deliver only part of the twelve.
    EXPECT_EQ(away.Stats().durableWaiting, 12u);
  }
  ASSERT_TRUE(std::filesystem::exists(limits.spoolFile));
  ASSERT_TRUE(broker.Start());
  TestSubscriber subscriber(broker.Port(), "st/records");
  ASSERT_TRUE(subscriber.WaitSubscribed());
  {
    Outbox back(settings, limits, nullptr);
    ASSERT_TRUE(subscriber.WaitFor(12));
    // Stopping before the last acknowledgement would leave messages in the file, and the third
    // outbox would send them a second time.
    ASSERT_TRUE(WaitUntil([&] { return back.Stats().durableWaiting == 0; }));
    back.Stop(2s, Message{});
  }
  EXPECT_FALSE(std::filesystem::exists(limits.spoolFile));
  {
    Outbox again(settings, limits, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return again.Stats().connected; }));
    // Acts as a fence: anything the third outbox still took from the file would reach the
    // subscriber before this text and spoil the final comparison.
    again.Post(Durable("st/records", "end"));
    ASSERT_TRUE(subscriber.WaitFor(13));
  }
  std::vector<std::string> expected = Numbered("r", 1, 12);
  expected.push_back("end");
  EXPECT_EQ(subscriber.Payloads(), expected);
}

// A frozen broker keeps the connection open but reads nothing, so writes go on succeeding until
// the socket's buffers are full. From then on samples are given up, while the alarm posted first
// has to survive until the thaw.
TEST(Outbox, ABrokerThatStopsReadingCostsSamplesNotAlarmsAndIsToldOnce) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start());
  TestSubscriber subscriber(broker.Port(), "st/alarms");
  ASSERT_TRUE(subscriber.WaitSubscribed());
  RecordingListener listener;
  Outbox outbox(SettingsFor(broker.Address(), "station-j"), OutboxLimits{}, &listener);
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().connected; }));
  broker.Freeze();
  outbox.Post(Durable("st/alarms", "during"));
  // Large, so that the buffers fill in few rounds: 2000 rounds of 256 KiB would come to 500 MiB.
  const std::string big(256 * 1024, 's');
  // Until the socket's buffers are full and samples are dropped; capped.
  for (int i = 0; i < 2000 && outbox.Stats().droppedSamples == 0; ++i) {
    outbox.Post(Sample("st/samples", big));
    ::usleep(2000);
  }
  EXPECT_GT(outbox.Stats().droppedSamples, 0u);
  // Read without waiting, so this relies on the problem being told no later than the first drop is
  // counted.
  ASSERT_EQ(listener.Problems().size(), 1u);
  EXPECT_NE(listener.Problems()[0].find("ne suit pas"), std::string::npos) << listener.Problems()[0];
  broker.Thaw();
  ASSERT_TRUE(subscriber.WaitFor(1, 30s));
  EXPECT_EQ(subscriber.Payloads(), std::vector<std::string>{"during"});
}

TEST(Outbox, AMessageInFlightWhenTheConnectionDiesIsSentAgain) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start());
  Outbox outbox(SettingsFor(broker.Address(), "station-k"), OutboxLimits{}, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().connected; }));
  broker.Freeze();  // it never acknowledges
  // Retained, so a subscriber that joins after the restart gets it whether the resend or the
  // subscription reaches the broker first.
  outbox.Post(Durable("st/flag", "in flight", true));
  // In flight means handed to the connection but not yet acknowledged. Killing the broker earlier
  // would only try out a message that was still queued.
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().durableInFlight == 1; }));
  broker.Kill();
  ASSERT_TRUE(broker.Start());  // nothing of the first broker's: only a resend brings it
  TestSubscriber subscriber(broker.Port(), "st/flag");
  ASSERT_TRUE(subscriber.WaitFor(1, 30s));
  EXPECT_EQ(subscriber.Payloads(), std::vector<std::string>{"in flight"});
  EXPECT_TRUE(WaitUntil([&] { return outbox.Stats().durableWaiting == 0; }));
}

// The system completes the TCP connection for a listening socket even if no program accepts it, so
// connecting works but no login answer ever comes. Only connectTimeout ends such an attempt.
TEST(Outbox, ABrokerThatNeverAnswersTheLoginIsGivenUpAndToldOnce) {
  int fd = -1;
  std::string where;
  // A fatal assertion inside a helper leaves only the helper. Without this wrapper the test would
  // go on with fd at -1 and no address.
  ASSERT_NO_FATAL_FAILURE(test::ListenWithoutServing(16, &fd, &where));
  OutboxLimits limits;
  // Kept short because the third attempt comes after two timeouts and two waits: 0.2 + 0.5 + 0.2 +
  // 1 = 1.9 s.
  limits.connectTimeout = 200ms;
  RecordingListener listener;
  Outbox outbox(SettingsFor(where, "station-l"), limits, &listener);
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().connectionAttempts >= 3; }));
  ASSERT_EQ(listener.Problems().size(), 1u);
  // The problem texts are in cp1252, where the accented letter is the single byte E9; its two-byte
  // UTF-8 form would not be found.
  EXPECT_NE(listener.Problems()[0].find("ne r\xE9pond pas"), std::string::npos)
      << listener.Problems()[0];
  EXPECT_FALSE(outbox.Stats().connected);
  outbox.Stop(200ms, Message{});
  ::close(fd);
}

// The password in the file differs from the one the broker expects, so each login is refused. The
// alarm must stay queued meanwhile, as the refusal concerns the login and not the message.
TEST(Outbox, ARefusedLoginIsToldOnceHoweverManyAttemptsFail) {
  TestBroker broker;
  broker.Configure(test::PasswordListener(broker.Folder(), "station", "right-one"));
  ASSERT_TRUE(broker.Start());
  const std::string file = broker.Folder().PathOf("station.pw");
  // The mode has to be narrowed to 0600 afterwards, because a password file open to group or
  // others is itself refused and the test would see that problem instead.
  test_support::WriteBytes(file, "wrong\n");
  ::chmod(file.c_str(), 0600);
  SessionSettings settings = SettingsFor(broker.Address(), "station-f");
  settings.username = "station";
  settings.passwordFile = file;
  RecordingListener listener;
  Outbox outbox(settings, OutboxLimits{}, &listener);
  outbox.Post(Durable("st/alarms", "waits"));
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().connectionAttempts >= 3; }));
  ASSERT_EQ(listener.Problems().size(), 1u);
  EXPECT_NE(listener.Problems()[0].find("a refus\xE9 la connexion"), std::string::npos)
      << listener.Problems()[0];
  EXPECT_EQ(listener.Problems()[0].find("wrong"), std::string::npos);  // never the password
  EXPECT_FALSE(outbox.Stats().connected);
  EXPECT_EQ(outbox.Stats().durableWaiting, 1u);
}

// The station is a child process, so SIGKILL ends it with no disconnect and the broker has to send
// the will. The pipe tells the parent that "online" was acknowledged; killed sooner, the station
// might not have logged in and the broker would know no will.
TEST(Outbox, TheBrokerSendsTheWillWhenTheStationIsKilled) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t station = ::fork();
  ASSERT_GE(station, 0);
  if (station == 0) {  // a station: online, then killed without a word
    SessionSettings settings = SettingsFor(broker.Address(), "station-g");
    settings.willTopic = "st/status";
    settings.willPayload = "offline";
    Outbox outbox(settings, OutboxLimits{}, nullptr);
    outbox.Post(Durable("st/status", "online", true));
    const bool sent = WaitUntil([&] { return outbox.Stats().sent == 1; });
    const char byte = sent ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
    // At most 600 times 0.1 s, one minute, so an orphaned child ends by itself. _exit then skips
    // the destructors, and the child never runs on into the rest of the tests.
    for (int i = 0; i < 600; ++i) ::usleep(100000);  // killed long before
    ::_exit(3);
  }
  ::close(ready[1]);
  char byte = 0;
  // The parent has closed its own write end, so if the child dies without writing, read returns 0
  // instead of blocking forever.
  const bool told = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ::kill(station, SIGKILL);
  int status = 0;
  ::waitpid(station, &status, 0);
  // Checked only after the child is killed and reaped, so a failure here leaves no process behind.
  ASSERT_TRUE(told && byte == 'y');
  TestSubscriber subscriber(broker.Port(), "st/status");
  // The subscriber may first get the retained "online" and the will after it, so only the last
  // message counts.
  ASSERT_TRUE(WaitUntil([&] {
    const auto payloads = subscriber.Payloads();
    return !payloads.empty() && payloads.back() == "offline";
  }));
  const auto messages = subscriber.Messages();
  EXPECT_TRUE(messages.back().retain);  // a dashboard that comes later sees it too
  EXPECT_EQ(messages.back().topic, "st/status");
}

TEST(Outbox, PublishesOverTlsWithTheBrokersAuthority) {
  TestBroker broker;
  const std::string listener = test::TlsListener(broker.Folder(), "ca");
  ASSERT_FALSE(listener.empty());
  broker.Configure(listener);
  ASSERT_TRUE(broker.Start());
  SessionSettings settings = SettingsFor(broker.Address("mqtts", "localhost"), "station-h");
  // The authority was made for this test and is not among the system's own, so the outbox must be
  // given its certificate.
  settings.caFile = broker.Folder().PathOf("ca.crt");
  RecordingListener events;
  Outbox outbox(settings, OutboxLimits{}, &events);
  outbox.Post(Durable("st/alarms", "over tls"));
  // sent rises on an acknowledgement, so this covers both directions over TLS.
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().sent == 1; }));
  EXPECT_EQ(events.ConnectedCount(), 1);
  EXPECT_TRUE(events.Problems().empty());
}

TEST(Outbox, AWrongAuthorityIsToldOnceAndNothingIsSent) {
  TestBroker broker;
  const std::string listener = test::TlsListener(broker.Folder(), "ca");
  ASSERT_FALSE(listener.empty());
  // A real authority, but not the one behind the broker's certificate, so the refusal comes from
  // the check itself and not from an unreadable file.
  ASSERT_TRUE(test::MakeAuthority(broker.Folder(), "other"));
  broker.Configure(listener);
  ASSERT_TRUE(broker.Start());
  SessionSettings settings = SettingsFor(broker.Address("mqtts", "localhost"), "station-i");
  settings.caFile = broker.Folder().PathOf("other.crt");
  RecordingListener events;
  Outbox outbox(settings, OutboxLimits{}, &events);
  outbox.Post(Durable("st/alarms", "secret"));
  // After a single attempt, one problem would say nothing about repeats.
  ASSERT_TRUE(WaitUntil([&] { return outbox.Stats().connectionAttempts >= 2; }));
  ASSERT_EQ(events.Problems().size(), 1u);
  EXPECT_NE(events.Problems()[0].find("certificat"), std::string::npos) << events.Problems()[0];
  EXPECT_EQ(events.ConnectedCount(), 0);
  EXPECT_EQ(outbox.Stats().sent, 0u);
  EXPECT_EQ(outbox.Stats().durableWaiting, 1u);
}

}  // namespace
}  // namespace velnoris::publish
