/*
 * Checks that durable messages written to a spool file survive a run that ends early and come back
 * in order. A message enters through Append, leaves through Take with a sequence number, and is
 * dropped from the file's backlog once Delivered has covered it and those before it. Several tests
 * then open a second Spool on the same path to see what a later run would get. Others write the
 * bytes by hand: "M", the retain flag, the topic and payload lengths, a newline, then topic,
 * payload and a closing newline. Open comes before the other calls on a spool.
 */
#include "publish/spool.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace velnoris::publish {
namespace {

using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

Message Durable(std::string topic, std::string payload, bool retain = false) {
  return Message{std::move(topic), std::move(payload), Delivery::Durable, retain};
}

// Takes everything waiting, in order.
std::vector<SpooledMessage> TakeAll(Spool& spool) {
  std::vector<SpooledMessage> taken;
  std::string problem;
  // A failed Take may leave Waiting above zero, and EXPECT_TRUE does not end the loop, so the cap
  // turns an endless run into a failed test.
  for (int cap = 0; cap < 10000 && spool.Waiting() > 0; ++cap) {
    auto one = spool.Take(problem);
    EXPECT_TRUE(one.has_value()) << problem;
    if (one) taken.push_back(std::move(*one));
  }
  return taken;
}

std::vector<std::string> Payloads(const std::vector<SpooledMessage>& taken) {
  std::vector<std::string> payloads;
  for (const auto& t : taken) payloads.push_back(t.message.payload);
  return payloads;
}

// path is built from folder, so folder has to be declared first. GoogleTest builds the fixture
// afresh for each test.
struct SpoolTest : ::testing::Test {
  TempFolder folder;
  std::string path = folder.PathOf("outbox.spool");
  std::string problem;

  // A failed ASSERT returns from Fill only; the calling test goes on.
  void Fill(Spool& spool, const std::vector<Message>& messages) {
    ASSERT_TRUE(spool.Open(problem)) << problem;
    for (const Message& m : messages) ASSERT_TRUE(spool.Append(m, problem)) << problem;
  }
};

TEST_F(SpoolTest, GivesBackWhatWasAppendedInOrderWholeBytesIncluded) {
  // The second payload holds a nul and a line that looks like a record header, and the last one
  // looks like a record too: reading must go by the stored lengths, not by line ends. The length
  // 22 is passed because a plain literal would end at the nul, after 9 bytes.
  const std::vector<Message> messages = {
      Durable("st/alarms", "{\"a\":1}"),
      Durable("st/records", std::string("line\nwith\0nul\nM 0 3 4\n", 22), true),
      Durable("st/empty", ""),
      Durable("st/\xE9t\xE9", "D 7\n"),
  };
  Spool spool(path);
  Fill(spool, messages);
  EXPECT_EQ(spool.Waiting(), 4u);
  const auto taken = TakeAll(spool);
  ASSERT_EQ(taken.size(), 4u);
  for (size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(taken[i].message.topic, messages[i].topic);
    EXPECT_EQ(taken[i].message.payload, messages[i].payload);
    EXPECT_EQ(taken[i].message.retain, messages[i].retain);
    EXPECT_EQ(taken[i].message.delivery, Delivery::Durable);
    EXPECT_EQ(taken[i].sequence, i + 1);
  }
}

TEST_F(SpoolTest, ALaterRunGetsWhatWasNotDeliveredBeforeItsFirstGap) {
  // Acknowledgements may come in any order; a later run sends again everything from the first
  // message without one (at least once, never lost).
  const struct {
    std::vector<int> delivered;
    std::vector<std::string> later;
  } cases[] = {
      {{}, {"1", "2", "3", "4", "5"}},
      {{2, 4}, {"1", "2", "3", "4", "5"}},
      {{2, 1, 4}, {"3", "4", "5"}},
      {{1, 2, 3}, {"4", "5"}},
      {{5, 4, 3, 2}, {"1", "2", "3", "4", "5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.delivered));
    // The cases share one path and each leaves undelivered messages in it, so the file is removed
    // before the next Fill.
    std::filesystem::remove(path);
    {
      Spool spool(path);
      Fill(spool, {Durable("t", "1"), Durable("t", "2"), Durable("t", "3"), Durable("t", "4"),
                   Durable("t", "5")});
      const auto taken = TakeAll(spool);
      // With {2, 1, 4}, message 2 waits for 1, then both are done; 4 stays behind the gap at 3, so
      // the later run gets 3, 4 and 5. With {5, 4, 3, 2} the gap is at 1 and all five come again.
      for (const int n : c.delivered) spool.Delivered(taken[n - 1].sequence);
    }  // the run ends without a word (a crash)
    Spool later(path);
    ASSERT_TRUE(later.Open(problem)) << problem;
    EXPECT_EQ(Payloads(TakeAll(later)), c.later);
  }
}

TEST_F(SpoolTest, EverythingDeliveredInAnyOrderLeavesNothingForLater) {
  for (const std::vector<int>& order : {std::vector<int>{1, 2, 3}, {3, 2, 1}, {2, 3, 1}}) {
    SCOPED_TRACE(::testing::PrintToString(order));
    Spool spool(path);
    Fill(spool, {Durable("t", "1"), Durable("t", "2"), Durable("t", "3")});
    const auto taken = TakeAll(spool);
    for (const int n : order) spool.Delivered(taken[n - 1].sequence);
    // The spool is still alive here, so it is the last missing acknowledgement that removes the
    // file, not the destructor. The next round can therefore reuse the path.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST_F(SpoolTest, TheFileGoesWhenEverythingIsDeliveredAndComesBackForMore) {
  Spool spool(path);
  Fill(spool, {Durable("t", "1"), Durable("t", "2")});
  EXPECT_TRUE(std::filesystem::exists(path));
  for (const auto& t : TakeAll(spool)) spool.Delivered(t.sequence);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(spool.Append(Durable("t", "3"), problem)) << problem;
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(Payloads(TakeAll(spool)), std::vector<std::string>{"3"});
}

TEST_F(SpoolTest, KeepPutsTheOlderMessagesFirstForTheNextRun) {
  {
    Spool spool(path);
    Fill(spool, {Durable("t", "s1"), Durable("t", "s2"), Durable("t", "s3")});
    const auto first = spool.Take(problem);  // s1 taken and never delivered
    ASSERT_TRUE(first.has_value());
    // Keep puts its list ahead of what still waits, here s2 and s3. s1 is handed back in the list
    // and comes out once, although the file already held it.
    ASSERT_TRUE(spool.Keep({first->message, Durable("t", "m1")}, problem)) << problem;
  }
  Spool later(path);
  ASSERT_TRUE(later.Open(problem)) << problem;
  EXPECT_EQ(Payloads(TakeAll(later)), (std::vector<std::string>{"s1", "m1", "s2", "s3"}));
}

TEST_F(SpoolTest, KeepingNothingLeavesNoFile) {
  Spool spool(path);
  Fill(spool, {Durable("t", "1")});
  for (const auto& t : TakeAll(spool)) spool.Delivered(t.sequence);
  ASSERT_TRUE(spool.Keep({}, problem));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SpoolTest, ACutLastRecordAndALeftoverRewriteAreLeftOut) {
  {
    Spool spool(path);
    Fill(spool, {Durable("t", "whole"), Durable("t", "cut here")});
  }
  std::string bytes = ReadBytes(path);
  // The header still announces 8 payload bytes but fewer remain, so this record is dropped while
  // the one before it is kept.
  ASSERT_TRUE(WriteBytes(path, bytes.substr(0, bytes.size() - 4)));
  ASSERT_TRUE(WriteBytes(path + ".new", "M 0 1 1\nab\n"));  // a rewrite that never finished
  Spool later(path);
  ASSERT_TRUE(later.Open(problem)) << problem;
  EXPECT_EQ(Payloads(TakeAll(later)), std::vector<std::string>{"whole"});
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST_F(SpoolTest, RecordsThatDoNotParseEndTheReading) {
  const char* const files[] = {
      "X 1\n", "M 2 1 1\nab\n", "M 0 9 9\nab\n", "M 0 1\nab\n", "M 0 1 1 ab\n", "D x\n",
      "M 0 1 1\nabc", "M -1 1 1\nab\n",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    // Each bad record stands between two good ones. "ok" comes back and "z" does not: reading
    // stops at the bad record instead of skipping to the next header. "M 0 9 9" asks for 18 bytes
    // where 14 are left.
    ASSERT_TRUE(WriteBytes(path, std::string("M 0 1 2\ntok\n") + file + "M 0 1 1\nzz\n"));
    Spool spool(path);
    ASSERT_TRUE(spool.Open(problem)) << problem;
    EXPECT_EQ(Payloads(TakeAll(spool)), std::vector<std::string>{"ok"});
  }
}

TEST_F(SpoolTest, AFolderThatCannotHoldTheFileIsTold) {
  Spool spool(folder.PathOf("missing/outbox.spool"));
  // Open accepts a path in a missing folder; the trouble shows at the first Append, which names
  // the file and leaves nothing waiting.
  ASSERT_TRUE(spool.Open(problem));
  EXPECT_FALSE(spool.Append(Durable("t", "1"), problem));
  EXPECT_NE(problem.find("outbox.spool"), std::string::npos) << problem;
  EXPECT_EQ(spool.Waiting(), 0u);
}

}  // namespace
}  // namespace velnoris::publish
