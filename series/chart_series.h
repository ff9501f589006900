#pragma once
// The 128 chart series: the program's only store of samples. Series i draws channel i. Points
// are kept in ascending time order; deleting the oldest point and appending are O(1). The chart
// view reads the series in place (by index) when it paints, and repaints when Revision() moved.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "series/point_buffer.h"
#include "series/value_summary.h"

namespace velnoris::series {

constexpr int kSeriesCount = 128;

class Series {
 private:
  // First, so that what a capture tick reads and writes of the series (the points' ends, the
  // last time, the revision) lies in as few cache lines as possible.
  PointBuffer points_;
  // The last point's time, kept here so that appending reads nothing of the points.
  double lastX_ = -HUGE_VAL;
  uint64_t revision_ = 0;
  uint64_t edits_ = 0;

 public:
  bool Visible = false;
  std::string Title;            // cp1252
  uint32_t Color = 0;           // series colour, used by the legend
  bool ColorEachPoint = false;  // per-point palette colouring: always switched off
  bool Stairs = false;          // drawn as steps (digital series)
  // The lane its latest point was stored at (stored value = lane + value; 0 before any point),
  // so that a table of the values takes off what each series was given, not a lane counted anew.
  int Lane = 0;

  std::size_t Count() const { return points_.Size(); }
  // i < Count(), counted from the oldest point.
  const SeriesPoint& Point(std::size_t i) const { return points_[i]; }
  // i < end <= Count(): the points from i on that lie together in memory, up to end (at least
  // one point). Reading a range run by run is much quicker than point by point.
  std::span<const SeriesPoint> Run(std::size_t i, std::size_t end) const { return points_.Run(i, end); }
  // Appends, or inserts at its place in time when x is earlier than the last point's (after
  // the points of equal time, so equal stamps keep their arrival order). A time that is not a
  // finite number has no place in time: the point is refused and false returned.
  bool Add(double x, double y, uint32_t color) {
    // Every capture tick appends to each shown series: that path stays inline.
    if (std::isfinite(x) && x >= lastX_) {
      points_.PushBack(x, y, color);
      values_.Appended(x, y);
      lastX_ = x;
      ++revision_;
      return true;
    }
    return AddOutOfOrder(x, y, color);
  }
  // The points held now, for reading on another thread while the series goes on: the blocks
  // are shared, not copied (see PointBuffer::Share). Throws std::bad_alloc.
  PointSnapshot Snapshot() const { return points_.Share(); }
  // The lowest and highest finite value of points [lo, hi), read from the summary of the
  // values (a few hundred reads whatever the range's length).
  ValueRange Values(std::size_t lo, std::size_t hi) const { return values_.Range(points_, lo, hi); }
  // Index of the first point whose time is not earlier than x (Count() when there is none).
  std::size_t LowerBound(double x) const;
  // Between these two, a point earlier than the last one is set aside instead of being inserted
  // at once, and EndBatch merges all of them in: the same points in the same order as adding
  // them one by one, but without moving the held points once per late point (merging a file
  // earlier than the shown points would otherwise cost the square of its length). Count and
  // Point see the set-aside points only after EndBatch.
  // Batches nest: the points are merged when the outermost one ends (an Insert of many files
  // merges once for all of them, not once a file).
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();
  // Filling in bulk (the data-file reader, on several threads): Grow adds n points at the back
  // and returns the index of the first; GrownPoint(i) is written once for each of them, from
  // any thread; FinishGrow(from) then puts the points from index `from` on in their place in
  // time, exactly as adding them one by one in index order would, and counts the change.
  // Grow throws std::bad_alloc with the series unchanged; ShrinkTo(from) takes grown points back.
  std::size_t Grow(std::size_t n) {
    const std::size_t from = points_.Size();
    points_.Grow(n);
    values_.Invalidate();
    return from;
  }
  SeriesPoint& GrownPoint(std::size_t i) { return points_[i]; }
  void FinishGrow(std::size_t from);
  void ShrinkTo(std::size_t n) {
    points_.ShrinkTo(n);
    values_.Invalidate();
    NoteLast();
    Edited();
  }
  void DeleteFirst() {  // no effect when empty
    if (points_.Empty()) return;
    points_.PopFront();
    values_.TrimmedFront();
    if (points_.Empty()) NoteLast();
    ++revision_;
  }
  // No effect when i >= Count(). Throws std::bad_alloc when a block that a snapshot holds cannot
  // be copied; the points are unchanged then.
  void DeleteAt(std::size_t i);
  void Clear();
  // Counts every change of the points; a change of the style fields above is counted by
  // MarkChanged, which whoever sets them calls once.
  uint64_t Revision() const { return revision_; }
  void MarkChanged() { Edited(); }
  // Counts the changes other than appending at the back and deleting the oldest point: while
  // it stays, the points a view drew are still there in the same places, only fewer at the
  // front and more at the back (what a capture does), so the view may move what it drew.
  uint64_t Edits() const { return edits_; }

 private:
  std::size_t UpperBound(double x) const;
  bool AddOutOfOrder(double x, double y, uint32_t color);
  void NoteLast() { lastX_ = points_.Empty() ? -HUGE_VAL : points_.Back().x; }
  void Edited() {
    ++revision_;
    ++edits_;
  }
  ValueSummary values_;  // of points_
  int batchDepth_ = 0;
  std::vector<SeriesPoint> late_;  // owned: points set aside during a batch, in arrival order
};

class ChartSeries {
 public:
  ChartSeries();  // digital series (64-127) are stair lines from the start
  Series& operator[](int channel) { return series_[static_cast<std::size_t>(channel)]; }
  const Series& operator[](int channel) const { return series_[static_cast<std::size_t>(channel)]; }
  // Changes whenever any point or style of any series changed: a view repaints when the value
  // differs from the one it last drew.
  uint64_t Revision() const;
  // The sum of every series' Edits().
  uint64_t Edits() const;

 private:
  std::array<Series, kSeriesCount> series_{};
};

// Every series batching (see Series::BeginBatch) for the life of the object, the batches ended
// however the scope is left.
class ChartSeriesBatch {
 public:
  explicit ChartSeriesBatch(ChartSeries& series) : series_(series) {
    for (int n = 0; n < kSeriesCount; ++n) series_[n].BeginBatch();
  }
  ~ChartSeriesBatch();
  ChartSeriesBatch(const ChartSeriesBatch&) = delete;
  ChartSeriesBatch& operator=(const ChartSeriesBatch&) = delete;

 private:
  ChartSeries& series_;
};

// Snapshots of the series, indexed by channel (empty for a series not taken).
using SeriesSnapshots = std::array<PointSnapshot, kSeriesCount>;

// Digital drawing level of a state byte: (b mod 128) - 0.1 when b != 0, 0.01 when b == 0.
inline double DigitalLevel(uint8_t state) {
  return state != 0 ? static_cast<double>(state % 128) - 0.1 : 0.01;
}
// The state byte of a value given by the caller: the start marker truncates the value, a data
// file truncates value + 0.2 (so 0.900 gives 1 and 0.010 gives 0); both keep the low 8 bits of
// the integer part. A value that is not a finite number gives 0.
uint8_t DigitalStateFromMarkerValue(double value);
uint8_t DigitalStateFromFileValue(double value);

}  // namespace velnoris::series
