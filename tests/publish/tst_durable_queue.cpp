#include "publish/durable_queue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace velnoris::publish {
namespace {

using test_support::TempFolder;

Message Durable(std::string payload) {
  return Message{"st/alarms", std::move(payload), Delivery::Durable, false};
}

std::vector<std::string> Texts(int from, int to) {
  std::vector<std::string> texts;
  for (int i = from; i <= to; ++i) texts.push_back(std::to_string(i));
  return texts;
}

// A broker of the test's: it takes what is sent, gives packet ids, and acknowledges on demand.
struct FakeLink {
  std::vector<std::pair<int, std::string>> sent;  // packet id, payload
  int nextId = 1;
  int refuseAfter = 1 << 30;  // the connection takes no more than this many

  std::function<int(const Message&)> Sender() {
    return [this](const Message& m) {
      if (m.topic.find('#') != std::string::npos) return DurableQueue::kRefused;
      if (static_cast<int>(sent.size()) >= refuseAfter) return 0;
      sent.emplace_back(nextId, m.payload);
      return nextId++;
    };
  }
  // Acknowledges everything sent so far; the payloads in the order they were sent.
  std::vector<std::string> AcknowledgeAll(DurableQueue& queue) {
    std::vector<std::string> payloads;
    for (const auto& [id, payload] : sent) {
      EXPECT_TRUE(queue.Acknowledged(id)) << payload;
      payloads.push_back(payload);
    }
    sent.clear();
    return payloads;
  }
};

// Sends and acknowledges until the queue is empty (capped); the payloads in delivery order.
std::vector<std::string> DeliverAll(DurableQueue& queue, FakeLink& link, size_t window) {
  std::vector<std::string> delivered;
  for (int round = 0; round < 1000 && !queue.Empty(); ++round) {
    queue.Send(window, link.Sender());
    for (const std::string& p : link.AcknowledgeAll(queue)) delivered.push_back(p);
  }
  return delivered;
}

struct DurableQueueTest : ::testing::Test {
  TempFolder folder;
  std::string spoolFile = folder.PathOf("outbox.spool");
  std::vector<std::string> problems;
  DurableQueue::ProblemSink sink = [this](const std::string& t) { problems.push_back(t); };
};

TEST_F(DurableQueueTest, KeepsTheOrderAcrossMemoryAndSpoolWhateverTheBoundAndWindow) {
  const struct {
    size_t bound;
    size_t window;
  } cases[] = {{1, 1}, {3, 2}, {3, 20}, {50, 5}, {200, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bound " << c.bound << " window " << c.window);
    DurableQueue queue(c.bound, spoolFile, sink);
    queue.Open();
    FakeLink link;
    for (const std::string& t : Texts(1, 40)) queue.Hold(Durable(t));
    EXPECT_EQ(queue.Waiting(), 40u);
    // Some go, more come while the spool is being drained.
    queue.Send(c.window, link.Sender());
    std::vector<std::string> delivered = link.AcknowledgeAll(queue);
    for (const std::string& t : Texts(41, 60)) queue.Hold(Durable(t));
    for (const std::string& p : DeliverAll(queue, link, c.window)) delivered.push_back(p);
    EXPECT_EQ(delivered, Texts(1, 60));
    EXPECT_EQ(queue.Dropped(), 0u);
    EXPECT_FALSE(std::filesystem::exists(spoolFile));
  }
  EXPECT_TRUE(problems.empty());
}

TEST_F(DurableQueueTest, NoMoreThanTheWindowWaitsForItsAcknowledgement) {
  DurableQueue queue(100, "", sink);
  FakeLink link;
  for (const std::string& t : Texts(1, 10)) queue.Hold(Durable(t));
  queue.Send(3, link.Sender());
  EXPECT_EQ(link.sent.size(), 3u);
  EXPECT_EQ(queue.InFlight(), 3u);
  queue.Send(3, link.Sender());  // nothing more until an acknowledgement
  EXPECT_EQ(link.sent.size(), 3u);
  EXPECT_TRUE(queue.Acknowledged(link.sent[1].first));  // in any order
  EXPECT_FALSE(queue.Acknowledged(link.sent[1].first));  // once
  EXPECT_FALSE(queue.Acknowledged(999));                 // not one of these
  queue.Send(3, link.Sender());
  ASSERT_EQ(link.sent.size(), 4u);
  EXPECT_EQ(link.sent[3].second, "4");
}

TEST_F(DurableQueueTest, WhatWasInFlightOnALostConnectionIsSentAgainFirst) {
  DurableQueue queue(100, "", sink);
  FakeLink first;
  for (const std::string& t : Texts(1, 6)) queue.Hold(Durable(t));
  queue.Send(4, first.Sender());
  EXPECT_TRUE(queue.Acknowledged(first.sent[0].first));  // "1" got through
  queue.ConnectionLost();
  EXPECT_EQ(queue.InFlight(), 0u);
  FakeLink second;
  second.nextId = 100;
  EXPECT_EQ(DeliverAll(queue, second, 4), Texts(2, 6));
  EXPECT_FALSE(queue.Acknowledged(first.sent[2].first));  // an old connection's id is no news
}

TEST_F(DurableQueueTest, TheFinalStatusGoesAfterEverythingElseAndIsNotKeptForLater) {
  {
    DurableQueue queue(2, spoolFile, sink);
    queue.Open();
    queue.Hold(Durable("1"));
    queue.HoldLast(Durable("offline"));
    queue.Hold(Durable("2"));
    queue.Hold(Durable("3"));  // to the spool file
    FakeLink link;
    EXPECT_EQ(DeliverAll(queue, link, 1), (std::vector<std::string>{"1", "2", "3", "offline"}));
  }
  DurableQueue queue(2, spoolFile, sink);
  queue.Open();
  queue.Hold(Durable("1"));
  queue.HoldLast(Durable("offline"));
  queue.Hold(Durable("2"));
  queue.Hold(Durable("3"));  // to the spool file, still before the status
  FakeLink link;
  link.refuseAfter = 1;
  queue.Send(10, link.Sender());
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_TRUE(queue.Acknowledged(link.sent[0].first));
  queue.KeepForLater();  // stopped with "2", "3" and the status undelivered
  EXPECT_EQ(queue.Waiting(), 2u);  // in the file, for the next run

  DurableQueue later(2, spoolFile, sink);
  later.Open();
  FakeLink next;
  EXPECT_EQ(DeliverAll(later, next, 10), (std::vector<std::string>{"2", "3"}));
  DurableQueue again(2, spoolFile, sink);
  again.Open();
  EXPECT_EQ(again.Waiting(), 0u);  // delivered ones are not sent again
  EXPECT_TRUE(problems.empty());
}

TEST_F(DurableQueueTest, AMessageNoBrokerWouldTakeIsDroppedAndDoesNotHoldUpTheOthers) {
  DurableQueue queue(2, spoolFile, sink);
  queue.Open();
  queue.Hold(Durable("1"));
  queue.Hold(Message{"st/#", "bad", Delivery::Durable, false});
  queue.Hold(Durable("2"));
  queue.Hold(Message{"st/#", "bad from the file", Delivery::Durable, false});
  queue.Hold(Durable("3"));
  FakeLink link;
  EXPECT_EQ(DeliverAll(queue, link, 10), Texts(1, 3));
  EXPECT_EQ(queue.Dropped(), 2u);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("st/#"), std::string::npos) << problems[0];
  EXPECT_FALSE(std::filesystem::exists(spoolFile));  // settled: not sent again by a later run
}

TEST_F(DurableQueueTest, WithoutASpoolFileTheBoundDropsAndTells) {
  DurableQueue queue(3, "", sink);
  for (const std::string& t : Texts(1, 5)) queue.Hold(Durable(t));
  EXPECT_EQ(queue.Waiting(), 3u);
  EXPECT_EQ(queue.Dropped(), 2u);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("(3)"), std::string::npos) << problems[0];
  FakeLink link;
  EXPECT_EQ(DeliverAll(queue, link, 10), Texts(1, 3));
  queue.Hold(Durable("6"));
  queue.KeepForLater();  // nowhere to keep it: lost, and said so
  EXPECT_EQ(queue.Dropped(), 3u);
  EXPECT_EQ(problems.size(), 3u);
}

TEST_F(DurableQueueTest, ASpoolFileThatCannotBeWrittenDropsAndTells) {
  DurableQueue queue(1, folder.PathOf("missing/outbox.spool"), sink);
  queue.Open();
  queue.Hold(Durable("1"));
  queue.Hold(Durable("2"));
  EXPECT_EQ(queue.Waiting(), 1u);
  EXPECT_EQ(queue.Dropped(), 1u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("outbox.spool"), std::string::npos) << problems[0];
}

}  // namespace
}  // namespace velnoris::publish
