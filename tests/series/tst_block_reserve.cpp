// The reserve of backed blocks: it hands out blocks of its size, refills on its own thread, and
// frees what it still holds when it goes (the leak checker of the sanitizer build sees the rest).
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "series/block_reserve.h"

namespace velnoris {
namespace {

constexpr std::size_t kBytes = 24592;

// Takes blocks until `wanted` were handed out, waiting for the reserve's thread as needed
// (capped: a reserve that never fills fails the test instead of hanging it).
std::vector<void*> TakeBlocks(series::BlockReserve& reserve, std::size_t wanted) {
  std::vector<void*> taken;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (taken.size() < wanted && std::chrono::steady_clock::now() < deadline) {
    if (void* block = reserve.Take()) taken.push_back(block);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return taken;
}

TEST(BlockReserve, HandsOutDistinctWholeBlocksAndRefillsPastItsHighMark) {
  series::BlockReserve reserve(kBytes);
  ASSERT_TRUE(reserve.Start());
  // More than it ever holds at once: the later ones come from refills.
  const std::size_t wanted = series::BlockReserve::kHigh * 2 + 5;
  std::vector<void*> taken = TakeBlocks(reserve, wanted);
  ASSERT_EQ(taken.size(), wanted);
  EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), wanted);
  for (void* block : taken) {
    std::memset(block, 0x5A, kBytes);  // the whole size is the caller's
    ::operator delete(block);
  }
}

// Polls the reserve until it holds `count` blocks; false when it never does (capped).
bool WaitUntilReady(series::BlockReserve& reserve, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (reserve.ReadyCount() != count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits for the reserve's state, not for time: full after the start; taken below its low mark
// it fills up again, with no further Take to prompt it.
TEST(BlockReserve, FallingBelowTheLowMarkRefillsToTheHighMark) {
  series::BlockReserve reserve(kBytes);
  ASSERT_TRUE(reserve.Start());
  ASSERT_TRUE(WaitUntilReady(reserve, series::BlockReserve::kHigh));
  // From full, the last of these takes is the first to leave fewer than kLow ready: nothing
  // refills before it (the refill thread races the takes once it runs, so the count taken is
  // fixed rather than read back from the reserve).
  std::vector<void*> taken;
  for (std::size_t k = 0; k < series::BlockReserve::kHigh - series::BlockReserve::kLow + 1; ++k) {
    void* block = reserve.Take();
    ASSERT_NE(block, nullptr);
    taken.push_back(block);
  }
  EXPECT_TRUE(WaitUntilReady(reserve, series::BlockReserve::kHigh)) << reserve.ReadyCount() << " ready";
  for (void* block : taken) ::operator delete(block);
}

TEST(BlockReserve, GoesWithTheBlocksItHoldsAndTakeStartsIt) {
  {
    series::BlockReserve reserve(kBytes);
    std::vector<void*> taken = TakeBlocks(reserve, 1);  // no Start: the first Take starts it
    ASSERT_EQ(taken.size(), 1u);
    ::operator delete(taken[0]);
    // Some blocks are ready now: the destructor ends the thread and frees them.
  }
  series::BlockReserve unused(kBytes);  // never started: nothing to end
}

}  // namespace
}  // namespace velnoris
