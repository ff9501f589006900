/*
 * Checks the two state holders used around a failing connection: the growing wait between attempts
 * and the filter that lets each kind of trouble be told once. Both return to their starting state
 * on Succeeded, and neither test needs a clock or a network.
 */
#include "publish/connection_trouble.h"

#include <gtest/gtest.h>

#include <vector>

namespace velnoris::publish {
namespace {

using std::chrono::milliseconds;

TEST(RetryDelay, DoublesFromHalfASecondUpToThirtySecondsAndStartsAgainAfterASuccess) {
  RetryDelay delay;
  std::vector<long long> seen;
  // Each call returns a wait and moves on to the next: 16000 doubled would be 32000, so the
  // seventh value is capped at 30000.
  for (int i = 0; i < 9; ++i) seen.push_back(delay.Next().count());
  EXPECT_EQ(seen, (std::vector<long long>{500, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
  delay.Succeeded();
  EXPECT_EQ(delay.Next(), milliseconds(500));
  EXPECT_EQ(delay.Next(), milliseconds(1000));
}

TEST(TroubleReports, EachKindIsToldOnceUntilASuccess) {
  TroubleReports reports;
  EXPECT_TRUE(reports.ShouldReport(Trouble::Unreachable));
  EXPECT_FALSE(reports.ShouldReport(Trouble::Unreachable));
  EXPECT_FALSE(reports.ShouldReport(Trouble::Unreachable));
  EXPECT_TRUE(reports.ShouldReport(Trouble::LoginRefused));  // another kind is news
  EXPECT_FALSE(reports.ShouldReport(Trouble::LoginRefused));
  EXPECT_FALSE(reports.ShouldReport(Trouble::Unreachable));
  reports.Succeeded();
  // Success forgets the kinds already told, so those two are news again.
  for (const Trouble kind : {Trouble::Unreachable, Trouble::LoginRefused, Trouble::Lost,
                             Trouble::Certificate, Trouble::Credentials, Trouble::Slow,
                             Trouble::Keeping}) {
    EXPECT_TRUE(reports.ShouldReport(kind)) << static_cast<int>(kind);
    EXPECT_FALSE(reports.ShouldReport(kind)) << static_cast<int>(kind);
  }
}

}  // namespace
}  // namespace velnoris::publish
