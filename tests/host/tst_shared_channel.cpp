// The call channel of isolated plug-ins, between the test and a forked helper: every request
// gets its own reply without waiting for a timeout, whether either side spins or sleeps; a
// message wakes a sleeping host; a helper sees the host's end; what the helper writes is
// checked before the host takes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <new>

#include "host/helper_link/isolation_protocol.h"
#include "host/helper_link/shared_channel.h"

namespace velnoris::isolation {
namespace {

using Event = HostChannel::Event;
constexpr uint64_t kMs = 1'000'000;

void SleepUs(long us) {
  timespec pause{0, us * 1000};
  nanosleep(&pause, nullptr);
}

// One channel block in shared memory and a socket pair, a helper forked on demand.
class ChannelTest : public ::testing::Test {
 protected:
  using Serve = std::function<void(HelperChannel&, const PacketHeader&, Packet& reply, int socket)>;

  void SetUp() override {
    void* memory = mmap(nullptr, sizeof(ChannelBlock), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    block_ = new (memory) ChannelBlock();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends_), 0);
  }
  void TearDown() override {
    if (helper_ > 0) {
      kill(helper_, SIGKILL);
      waitpid(helper_, nullptr, 0);
    }
    for (int end : ends_)
      if (end >= 0) close(end);
    munmap(block_, sizeof(ChannelBlock));
  }

  // The helper answers each Call with `serve`, a Close with Closed; it exits with 3 once the
  // host's end has closed.
  void StartHelper(const Serve& serve) {
    helper_ = fork();
    ASSERT_GE(helper_, 0);
    if (helper_ == 0) {
      close(ends_[0]);
      HelperChannel channel(block_);
      PacketHeader request{};
      while (channel.AwaitRequest(ends_[1], request)) {
        Packet& reply = channel.Reply();
        reply.header = {};
        reply.header.kind = request.kind == PacketKind::Close ? PacketKind::Closed : PacketKind::Returned;
        if (request.kind == PacketKind::Call) serve(channel, request, reply, ends_[1]);
        channel.Publish();
        if (request.kind == PacketKind::Close) _exit(0);
      }
      _exit(3);
    }
    close(ends_[1]);
    ends_[1] = -1;
  }

  PacketHeader Call(uint64_t value, uint64_t helperDelayUs) {
    PacketHeader request{};
    request.kind = PacketKind::Call;
    request.args[0] = value;
    request.args[1] = helperDelayUs;
    return request;
  }

  int ExitCode() {
    int status = 0;
    if (waitpid(helper_, &status, 0) != helper_) return -1;
    helper_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  ChannelBlock* block_ = nullptr;
  int ends_[2] = {-1, -1};
  pid_t helper_ = 0;
};

void Double(HelperChannel&, const PacketHeader& request, Packet& reply, int) {
  if (request.args[1]) SleepUs(static_cast<long>(request.args[1]));
  reply.header.scalars.real = 2.0 * static_cast<double>(request.args[0]);
}

// Gaps between calls and the helper's time per call that make each side spin or sleep. A
// lost wake-up leaves a side asleep until its timeout (the helper's is a second, the host's
// here five): each call must end far sooner, its own reply taken.
TEST_F(ChannelTest, EveryRequestGetsItsReplyWithoutATimeout) {
  StartHelper(Double);
  HostChannel host(block_);
  const long gaps[] = {0, 0, 5, 30, 120, 2000, 0};
  const uint64_t delays[] = {0, 40, 0, 200, 3000};
  Packet reply;
  auto answered = [&](const PacketHeader& request) {
    const auto start = std::chrono::steady_clock::now();
    host.Post(request);
    const Event event = host.Wait(5000 * kMs);
    const auto took = std::chrono::steady_clock::now() - start;
    return event == Event::Replied && took < std::chrono::milliseconds(500) && host.TakeReply(reply);
  };
  for (uint64_t i = 0; i < 700; ++i) {
    SleepUs(gaps[i % 7]);
    ASSERT_TRUE(answered(Call(i, delays[i % 5]))) << "request " << i;
    ASSERT_EQ(reply.header.kind, PacketKind::Returned);
    ASSERT_EQ(reply.header.scalars.real, 2.0 * static_cast<double>(i));
  }
  PacketHeader close{};
  close.kind = PacketKind::Close;
  ASSERT_TRUE(answered(close));
  EXPECT_EQ(reply.header.kind, PacketKind::Closed);
  EXPECT_EQ(ExitCode(), 0);
}

// The host sleeps by the time the message comes; without a wake-up it would wait its 2 s.
TEST_F(ChannelTest, MessageWakesASleepingHost) {
  StartHelper([](HelperChannel& channel, const PacketHeader&, Packet& reply, int socket) {
    SleepUs(20'000);
    static Packet message;
    message.header = {};
    message.header.kind = PacketKind::Message;
    message.SetText("hello");
    if (!SendPacket(socket, message)) _exit(4);
    channel.Signal();
    static Packet answer;
    if (ReceivePacket(socket, answer) != 1 || answer.header.kind != PacketKind::MessageShown) _exit(5);
    reply.header.scalars.byte = 7;
  });
  HostChannel host(block_);
  host.Post(Call(1, 0));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(host.Wait(2000 * kMs), Event::Signalled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  Packet message;
  ASSERT_EQ(ReceivePacket(ends_[0], message), 1);
  EXPECT_EQ(message.Text(), "hello");
  Packet shown;
  shown.header.kind = PacketKind::MessageShown;
  ASSERT_TRUE(SendPacket(ends_[0], shown));
  ASSERT_EQ(host.Wait(2000 * kMs), Event::Replied);
  Packet reply;
  ASSERT_TRUE(host.TakeReply(reply));
  EXPECT_EQ(reply.header.scalars.byte, 7);
}

TEST_F(ChannelTest, SleepingHelperEndsWhenTheHostsEndCloses) {
  StartHelper(Double);
  HostChannel host(block_);
  host.Post(Call(1, 0));
  ASSERT_EQ(host.Wait(400 * kMs), Event::Replied);
  close(ends_[0]);
  ends_[0] = -1;
  EXPECT_EQ(ExitCode(), 3);
}

// Only the helper's own reply kinds, with a text that fits, are taken.
TEST_F(ChannelTest, WhatTheHelperWroteIsCheckedBeforeItIsTaken) {
  struct Case {
    PacketKind kind;
    uint32_t textLength;
    bool taken;
  };
  const Case cases[] = {
      {PacketKind::Returned, 0, true},      {PacketKind::Failed, 5, true},
      {PacketKind::Fatal, kMaxPacketText, true}, {PacketKind::Closed, 0, true},
      {PacketKind::Open, 0, false},         {PacketKind::Message, 5, false},
      {static_cast<PacketKind>(99), 0, false}, {PacketKind::Failed, kMaxPacketText + 1, false},
  };
  HostChannel host(block_);
  std::memset(block_->reply.text, 'x', kMaxPacketText);
  for (const Case& c : cases) {
    block_->reply.header = {};
    block_->reply.header.kind = c.kind;
    block_->reply.header.textLength = c.textLength;
    Packet reply;
    EXPECT_EQ(host.TakeReply(reply), c.taken) << static_cast<int>(c.kind) << " " << c.textLength;
    if (c.taken) {
      EXPECT_EQ(reply.Text(), std::string(c.textLength, 'x'));
    }
  }
}

}  // namespace
}  // namespace velnoris::isolation
