// The per-column summary of long series, against a point-by-point summary of the same points.
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/chart/envelope.h"

namespace velnoris::chart {
namespace {

// Each point placed in its own column on its own, a column opened whenever the place moves on.
std::vector<EnvelopeColumn> PointByPoint(const series::Series& s, std::size_t lo, std::size_t hi,
                                         const ColumnMap& map) {
  std::vector<EnvelopeColumn> out;
  std::size_t lowAt = 0, highAt = 0;
  double edge = 0;
  for (std::size_t i = lo; i < hi; ++i) {
    const series::SeriesPoint& p = s.Point(i);
    if (!std::isfinite(p.y)) continue;
    if (out.empty() || p.x >= edge) {
      if (!out.empty()) out.back().lowFirst = lowAt <= highAt;
      int c = map.ColumnOf(p.x);
      if (!out.empty() && c <= out.back().column) c = std::min(out.back().column + 1, map.columns - 1);
      edge = c + 1 >= map.columns ? std::numeric_limits<double>::infinity()
                                  : map.x0 + (c + 0.5) / map.columnsPerDay;
      out.push_back(EnvelopeColumn{c, p.y, p.y, p.y, p.y, p.color, p.color, true});
      lowAt = highAt = i;
      continue;
    }
    EnvelopeColumn& col = out.back();
    col.last = p.y;
    col.lastColor = p.color;
    if (p.y < col.low) col.low = p.y, lowAt = i;
    if (p.y > col.high) col.high = p.y, highAt = i;
  }
  if (!out.empty()) out.back().lowFirst = lowAt <= highAt;
  return out;
}

struct EnvelopeCase {
  const char* name;
  int points;
  int columns;
  int notFiniteEvery;  // 0: none
  int sameTimeEvery;   // a point at the time of the previous one; 0: none
  bool fewLevels;      // values on a coarse grid: many equal lows and highs
  double from, to;     // the shown part of the series, as shares of its length
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.name; }

class EnvelopeMatches : public ::testing::TestWithParam<EnvelopeCase> {};

// The series of a case; trimmed at the front as a capture trims it, so that the summary of its
// values starts inside a group.
void FillCase(const EnvelopeCase& c, series::Series& s) {
  uint32_t random = 99;
  double t = 45000.0;
  for (int i = 0; i < c.points + 37; ++i) {
    random = random * 1664525u + 1013904223u;
    const double noise = static_cast<double>(random >> 8) / 16777216.0;
    double y = std::sin(i / 50.0) + noise;
    if (c.fewLevels) y = std::round(y * 4) / 4;
    if (c.notFiniteEvery > 0 && i % c.notFiniteEvery == 3)
      y = i % 2 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    if (c.sameTimeEvery == 0 || i % c.sameTimeEvery != 0) t += (0.5 + noise) / 86400.0;
    ASSERT_TRUE(s.Add(t, y, random & 0xFFFFFF));
  }
  for (int i = 0; i < 37; ++i) s.DeleteFirst();
}

ColumnMap MapOf(const EnvelopeCase& c, const series::Series& s) {
  const double x0 = s.Point(0).x, x1 = s.Point(s.Count() - 1).x;
  // The map covers a little less than the points, so that the edge columns take the rest.
  return ColumnMap{x0 + (x1 - x0) * 0.01, (c.columns - 1) / ((x1 - x0) * 0.98), c.columns};
}

TEST_P(EnvelopeMatches, PointByPointSummary) {
  const EnvelopeCase& c = GetParam();
  series::Series s;
  FillCase(c, s);
  const std::size_t lo = static_cast<std::size_t>(c.from * c.points);
  const std::size_t hi = static_cast<std::size_t>(c.to * c.points);
  const ColumnMap map = MapOf(c, s);
  std::vector<EnvelopeColumn> out(static_cast<std::size_t>(c.columns));
  const EnvelopeResult r = BuildEnvelope(s, lo, hi, map, out.data());
  const std::vector<EnvelopeColumn> expected = PointByPoint(s, lo, hi, map);
  ASSERT_EQ(r.count, expected.size());
  ASSERT_EQ(r.anyValue, !expected.empty());
  double low = 0, high = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const EnvelopeColumn &a = out[k], &e = expected[k];
    ASSERT_EQ(a.column, e.column) << "column " << k;
    ASSERT_EQ(a.first, e.first) << "column " << k;
    ASSERT_EQ(a.last, e.last) << "column " << k;
    ASSERT_EQ(a.low, e.low) << "column " << k;
    ASSERT_EQ(a.high, e.high) << "column " << k;
    ASSERT_EQ(a.firstColor, e.firstColor) << "column " << k;
    ASSERT_EQ(a.lastColor, e.lastColor) << "column " << k;
    ASSERT_EQ(a.lowFirst, e.lowFirst) << "column " << k;
    low = k == 0 ? e.low : std::min(low, e.low);
    high = k == 0 ? e.high : std::max(high, e.high);
  }
  if (r.anyValue) {
    EXPECT_EQ(r.low, low);
    EXPECT_EQ(r.high, high);
  }
}

// Read from the summary of the values, the columns are those read point by point.
TEST_P(EnvelopeMatches, FromTheSummaryOfValues) {
  const EnvelopeCase& c = GetParam();
  series::Series s;
  FillCase(c, s);
  const std::size_t lo = static_cast<std::size_t>(c.from * c.points);
  const std::size_t hi = static_cast<std::size_t>(c.to * c.points);
  const ColumnMap map = MapOf(c, s);
  std::vector<EnvelopeColumn> read(static_cast<std::size_t>(c.columns)), summed(read.size());
  const EnvelopeResult a = BuildEnvelope(s, lo, hi, map, read.data());
  const EnvelopeResult b = BuildEnvelopeFromSummary(s, lo, hi, map, summed.data());
  ASSERT_EQ(b.count, a.count);
  ASSERT_EQ(b.anyValue, a.anyValue);
  if (a.anyValue) {
    EXPECT_EQ(b.low, a.low);
    EXPECT_EQ(b.high, a.high);
  }
  for (std::size_t k = 0; k < a.count; ++k) {
    const EnvelopeColumn &x = summed[k], &e = read[k];
    ASSERT_EQ(x.column, e.column) << "column " << k;
    ASSERT_EQ(x.first, e.first) << "column " << k;
    ASSERT_EQ(x.last, e.last) << "column " << k;
    ASSERT_EQ(x.low, e.low) << "column " << k;
    ASSERT_EQ(x.high, e.high) << "column " << k;
    ASSERT_EQ(x.firstColor, e.firstColor) << "column " << k;
    ASSERT_EQ(x.lastColor, e.lastColor) << "column " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeMatches,
    ::testing::Values(EnvelopeCase{"dense", 50000, 700, 0, 0, false, 0.0, 1.0},
                      EnvelopeCase{"not_finite_values", 50000, 700, 37, 0, false, 0.0, 1.0},
                      EnvelopeCase{"equal_times", 30000, 500, 0, 3, true, 0.0, 1.0},
                      EnvelopeCase{"part_across_blocks", 50000, 300, 101, 5, true, 0.1234, 0.8766},
                      EnvelopeCase{"fewer_points_than_columns", 400, 900, 17, 0, false, 0.0, 1.0},
                      EnvelopeCase{"nothing_finite", 5000, 100, 1, 0, false, 0.0, 1.0},
                      EnvelopeCase{"empty_part", 5000, 100, 0, 0, true, 0.5, 0.5},
                      EnvelopeCase{"thousands_per_column", 400000, 250, 53, 7, false, 0.05, 0.95}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace velnoris::chart
