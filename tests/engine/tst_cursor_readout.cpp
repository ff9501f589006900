// The cursor readout against a known data file: the value of every shown input at chosen times
// (before the first point, between two, at a point, after the last), lanes and a digital input
// included, the input nearest the cursor first, and the texts the panel shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/date_time.h"
#include "engine/core.h"
#include "engine/cursor_readout.h"
#include "engine/data_files.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"

namespace velnoris {
namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kStart = 45000.5;  // the file's first time

// three_inputs.dat, channels from 127 down as the program writes them: Pression (channel 0) at 0, 2, 4 s: 1.5, 2.5, -0.25; Débit (3) at 1, 3 s:
// 0.125, 0.75; Vanne (64, digital) at 0, 2, 4 s: off, on, off. Opened, 64 is in lane 1, 3 in
// lane 2 and 0 in lane 3.
class Readout : public ::testing::Test {
 protected:
  Readout() {
    core_.host.ActivePlugin.AnalogCapacity = 64;
    core_.host.ActivePlugin.DigitalCapacity = 64;
    ReadDataFile(core_, VELNORIS_TEST_DIR "/readout_fixtures/three_inputs.dat", true);
    inputs_ = ShownInputsOf(core_.series, core_.channels);
  }
  // Channel -> the readout's entry.
  const ReadoutEntry& Entry(const CursorReadout& r, int channel) {
    for (const ReadoutEntry& e : r.entries)
      if (e.channel == channel) return e;
    ADD_FAILURE() << "no entry for channel " << channel;
    return r.entries.front();
  }
  // The time of point i of a channel, exactly as stored.
  double TimeOf(int channel, std::size_t i) { return core_.series[channel].Point(i).x; }

  test_support::FakePlatform platform_;
  test_support::FakeClock clock_;
  Core core_{platform_, clock_, '.'};
  std::vector<ShownInput> inputs_;
};

TEST_F(Readout, FileOpenedWithItsLanes) {
  ASSERT_EQ(inputs_.size(), 3u);
  EXPECT_EQ(inputs_[0].channel, 0);
  EXPECT_EQ(inputs_[0].lane, 3);
  EXPECT_EQ(inputs_[1].lane, 2);
  EXPECT_EQ(inputs_[2].channel, 64);
  EXPECT_EQ(inputs_[2].lane, 1);
}

TEST_F(Readout, ValuesAtChosenTimes) {
  struct Case {
    const char* name;
    double time;
    // value of 0, 3, 64; NAN: "no value yet"
    double pression, debit, vanne;
  };
  const double at2 = TimeOf(0, 1);
  const std::vector<Case> cases = {
      {"before the first point", kStart - kSecond, NAN, NAN, NAN},
      {"at the first point", TimeOf(0, 0), 1.5, NAN, 0},
      {"between two points", kStart + 1.5 * kSecond, 1.5, 0.125, 0},
      {"at a point", at2, 2.5, 0.125, 1},
      {"just before a point", std::nextafter(at2, 0.0), 1.5, 0.125, 0},
      {"at the last point", TimeOf(0, 2), -0.25, 0.75, 0},
      {"after the last point", kStart + 60 * kSecond, -0.25, 0.75, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CursorReadout r = ReadCursor(core_.series, inputs_, c.time, 0.0);
    ASSERT_EQ(r.entries.size(), 3u);
    const double expected[] = {c.pression, c.debit, c.vanne};
    const int channels[] = {0, 3, 64};
    for (int k = 0; k < 3; ++k) {
      const ReadoutEntry& e = Entry(r, channels[k]);
      EXPECT_EQ(e.hasValue, !std::isnan(expected[k])) << channels[k];
      if (e.hasValue) {
        EXPECT_NEAR(e.value, expected[k], 1e-9) << channels[k];
      } else {
        EXPECT_EQ(FormatReadoutValue(e, '.'), "\x97");
      }
    }
    EXPECT_TRUE(Entry(r, 64).digital);
    EXPECT_FALSE(Entry(r, 3).digital);
  }
}

TEST_F(Readout, NearestInputFirstThenChannelOrder) {
  const double t = kStart + 1.5 * kSecond;
  struct Case {
    double cursor;  // stored value under the mouse
    int first;
  };
  // Stored at t: Pression 3 + 1.5 = 4.5, Débit 2 + 0.125, Vanne 1 + 0.01.
  for (const Case& c : {Case{2.2, 3}, Case{4.4, 0}, Case{0.5, 64}, Case{1.3, 64}, Case{9.0, 0}}) {
    const CursorReadout r = ReadCursor(core_.series, inputs_, t, c.cursor);
    EXPECT_EQ(r.entries.front().channel, c.first) << c.cursor;
    EXPECT_EQ(r.NearestChannel(), c.first);
    std::vector<int> rest;
    for (std::size_t i = 1; i < r.entries.size(); ++i) rest.push_back(r.entries[i].channel);
    EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end())) << c.cursor;
  }
  // Before every first point no trace is near: nothing to highlight.
  EXPECT_EQ(ReadCursor(core_.series, inputs_, kStart - kSecond, 2.0).NearestChannel(), -1);
  // An input with a value comes before one without: at 0.5 s only Débit has none.
  const CursorReadout early = ReadCursor(core_.series, inputs_, kStart + 0.5 * kSecond, 2.1);
  EXPECT_NE(early.entries.front().channel, 3);
  EXPECT_FALSE(Entry(early, 3).hasValue);
}

TEST_F(Readout, PanelTextUnderBothSeparators) {
  const double t = kStart + 1.5 * kSecond;
  const CursorReadout r = ReadCursor(core_.series, inputs_, t, 2.2);
  const std::string time = FormatReadoutTime(t);
  EXPECT_EQ(ReadoutText(r, '.'), time + "\nD\xE9" "bit : 0.125\nPression : 1.500\nVanne : 0");
  EXPECT_EQ(ReadoutText(r, ','), time + "\nD\xE9" "bit : 0,125\nPression : 1,500\nVanne : 0");
  const CursorReadout none = ReadCursor(core_.series, inputs_, kStart - kSecond, 2.2);
  EXPECT_EQ(ReadoutText(none, '.').substr(FormatReadoutTime(kStart - kSecond).size()),
            "\nPression : \x97\nD\xE9" "bit : \x97\nVanne : \x97");
}

TEST_F(Readout, InputWithoutCaptionNamedAfterItsChannel) {
  inputs_[0].caption.clear();
  inputs_[2].caption.clear();
  const CursorReadout r = ReadCursor(core_.series, inputs_, kStart, 0.0);
  EXPECT_EQ(Entry(r, 0).caption, "AIn_000");
  EXPECT_EQ(Entry(r, 64).caption, "DIn_000");
  EXPECT_EQ(Entry(r, 3).caption, "D\xE9" "bit");
}

TEST(ReadoutTime, DayMonthYearAndMilliseconds) {
  EXPECT_EQ(FormatReadoutTime(DaysFromLocalDateTime({2024, 3, 12, 14, 5, 9, 250})), "12/03/24-14:05:09.250");
  EXPECT_EQ(FormatReadoutTime(DaysFromLocalDateTime({2009, 11, 1, 0, 0, 0, 7})), "01/11/09-00:00:00.007");
}

TEST(ReadoutLookup, EqualTimesGiveTheLastOfThem) {
  series::Series s;
  s.Add(1.0, 10.0, 0);
  s.Add(2.0, 20.0, 0);
  s.Add(2.0, 21.0, 0);
  s.Add(3.0, 30.0, 0);
  EXPECT_EQ(LastPointAtOrBefore(s, 0.5), -1);
  EXPECT_EQ(LastPointAtOrBefore(s, 1.0), 0);
  EXPECT_EQ(LastPointAtOrBefore(s, 2.0), 2);
  EXPECT_EQ(LastPointAtOrBefore(s, 2.5), 2);
  EXPECT_EQ(LastPointAtOrBefore(s, 99.0), 3);
  EXPECT_EQ(LastPointAtOrBefore(s, NAN), -1);
  EXPECT_EQ(LastPointAtOrBefore(series::Series{}, 1.0), -1);
}

}  // namespace
}  // namespace velnoris
