// One series: time order, equal stamps, refused times, deletion.
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "series/chart_series.h"

namespace velnoris {
namespace {

std::vector<uint32_t> Colors(const series::Series& s) {
  std::vector<uint32_t> out;
  for (std::size_t i = 0; i < s.Count(); ++i) out.push_back(s.Point(i).color);
  return out;
}

TEST(Series, EarlierPointIsInsertedAtItsPlaceInTime) {
  series::Series s;
  s.Add(10.0, 1.0, 1);
  s.Add(30.0, 3.0, 3);
  s.Add(20.0, 2.0, 2);
  s.Add(5.0, 0.5, 0);
  s.Add(40.0, 4.0, 4);
  ASSERT_EQ(s.Count(), 5u);
  for (std::size_t i = 1; i < s.Count(); ++i) EXPECT_LT(s.Point(i - 1).x, s.Point(i).x);
  EXPECT_EQ(Colors(s), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(s.Point(2).y, 2.0);
}

TEST(Series, EqualTimesKeepTheirArrivalOrder) {
  series::Series s;
  s.Add(1.0, 0, 10);
  s.Add(2.0, 0, 20);
  s.Add(1.0, 0, 11);  // earlier than the last: goes after the other 1.0
  s.Add(2.0, 0, 21);  // equal to the last: appended
  s.Add(1.0, 0, 12);
  EXPECT_EQ(Colors(s), (std::vector<uint32_t>{10, 11, 12, 20, 21}));
}

TEST(Series, TimeThatIsNotANumberIsRefused) {
  series::Series s;
  s.Add(1.0, 0, 1);
  EXPECT_FALSE(s.Add(std::numeric_limits<double>::quiet_NaN(), 0, 2));
  EXPECT_FALSE(s.Add(std::numeric_limits<double>::infinity(), 0, 3));
  EXPECT_TRUE(s.Add(0.5, 0, 4));
  EXPECT_EQ(Colors(s), (std::vector<uint32_t>{4, 1}));
}

TEST(Series, LowerBoundFindsTheFirstPointNotEarlier) {
  series::Series s;
  for (double x : {1.0, 2.0, 2.0, 3.0}) s.Add(x, 0, 0);
  EXPECT_EQ(s.LowerBound(0.0), 0u);
  EXPECT_EQ(s.LowerBound(2.0), 1u);
  EXPECT_EQ(s.LowerBound(2.5), 3u);
  EXPECT_EQ(s.LowerBound(9.0), 4u);
}

TEST(Series, DeleteFirstDeleteAtAndClear) {
  series::Series s;
  for (int i = 0; i < 5; ++i) s.Add(i, 0, static_cast<uint32_t>(i));
  s.DeleteFirst();
  s.DeleteAt(2);
  EXPECT_EQ(Colors(s), (std::vector<uint32_t>{1, 2, 4}));
  s.Clear();
  EXPECT_EQ(s.Count(), 0u);
  s.DeleteFirst();  // harmless on an empty series
  EXPECT_EQ(s.Count(), 0u);
}

// A batch must end exactly as adding the same points one by one: same times, same order of
// equal times, same colours, whatever mix of in-order and late points it gets.
TEST(Series, BatchEndsAsAddingOneByOne) {
  std::mt19937 random(99u);
  for (int round = 0; round < 200; ++round) {
    series::Series one, batch;
    const int held = static_cast<int>(random() % 20);
    for (int i = 0; i < held; ++i) {
      const double x = static_cast<double>(random() % 10);
      one.Add(x, i, static_cast<uint32_t>(i));
      batch.Add(x, i, static_cast<uint32_t>(i));
    }
    batch.BeginBatch();
    const int added = static_cast<int>(random() % 60);
    for (int i = 0; i < added; ++i) {
      // Few distinct times, so equal stamps are frequent; a drift upwards mixes appends in.
      const double x = static_cast<double>(random() % 12 + static_cast<unsigned>(i / 8));
      const auto color = static_cast<uint32_t>(1000 + i);
      one.Add(x, -i, color);
      batch.Add(x, -i, color);
    }
    batch.EndBatch();
    ASSERT_EQ(batch.Count(), one.Count()) << "round " << round;
    for (std::size_t i = 0; i < one.Count(); ++i) {
      ASSERT_EQ(batch.Point(i), one.Point(i)) << "round " << round << " index " << i;
    }
    // After the batch, a late point is inserted at once again.
    batch.Add(-1.0, 0, 7);
    EXPECT_EQ(batch.Point(0).color, 7u);
  }
}

// Appending and trimming the oldest point leave Edits() (a view may then move what it drew);
// every other change counts, and every change counts in Revision().
TEST(Series, EditsCountAllButAppendingAndTrimming) {
  struct Case {
    const char* what;
    void (*change)(series::Series&);
    bool edit;
  };
  const Case cases[] = {
      {"append", [](series::Series& s) { s.Add(10.0, 1.0, 0); }, false},
      {"append at the last time", [](series::Series& s) { s.Add(5.0, 1.0, 0); }, false},
      {"delete the oldest", [](series::Series& s) { s.DeleteFirst(); }, false},
      {"insert earlier", [](series::Series& s) { s.Add(2.5, 1.0, 0); }, true},
      {"delete inside", [](series::Series& s) { s.DeleteAt(2); }, true},
      {"clear", [](series::Series& s) { s.Clear(); }, true},
      {"shrink", [](series::Series& s) { s.ShrinkTo(1); }, true},
      {"style", [](series::Series& s) { s.MarkChanged(); }, true},
      {"grow", [](series::Series& s) { s.FinishGrow(s.Grow(0)); }, true},
  };
  for (const Case& c : cases) {
    series::Series s;
    for (int k = 1; k <= 5; ++k) s.Add(k, 0.5, 0);
    const uint64_t edits = s.Edits(), revision = s.Revision();
    c.change(s);
    EXPECT_EQ(s.Edits() != edits, c.edit) << c.what;
    EXPECT_NE(s.Revision(), revision) << c.what;
  }
  series::ChartSeries all;
  const uint64_t before = all.Edits();
  all[7].MarkChanged();
  EXPECT_EQ(all.Edits(), before + 1);
}

TEST(ChartSeries, DigitalSeriesAreStairsFromTheStart) {
  series::ChartSeries chart;
  EXPECT_FALSE(chart[0].Stairs);
  EXPECT_FALSE(chart[63].Stairs);
  EXPECT_TRUE(chart[64].Stairs);
  EXPECT_TRUE(chart[127].Stairs);
  EXPECT_FALSE(chart[0].Visible);
}

}  // namespace
}  // namespace velnoris
