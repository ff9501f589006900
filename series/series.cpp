// One chart series: its points in ascending time order.
#include <algorithm>
#include <cmath>
#include <utility>

#include "series/chart_series.h"

namespace velnoris::series {

std::size_t Series::UpperBound(double x) const {
  std::size_t low = 0, high = points_.Size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (points_[mid].x <= x) low = mid + 1;
    else high = mid;
  }
  return low;
}

std::size_t Series::LowerBound(double x) const {
  std::size_t low = 0, high = points_.Size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (points_[mid].x < x) low = mid + 1;
    else high = mid;
  }
  return low;
}

// A point earlier than the last, or a time that is not a number (which would break the
// ordering every search relies on).
bool Series::AddOutOfOrder(double x, double y, uint32_t color) {
  if (!std::isfinite(x)) return false;
  if (batchDepth_ > 0) late_.push_back(SeriesPoint{x, y, color});
  else {
    points_.InsertAt(UpperBound(x), SeriesPoint{x, y, color});
    values_.Invalidate();
  }
  Edited();
  return true;
}

// Adding one by one is an insertion sort, which is stable: the result is the held points and
// the late ones in arrival order, stably sorted by time, held points first on equal times (a
// late point came after every held point of its time, and no later point of its time can have
// been appended, since appending needs a time not earlier than the last).
void Series::EndBatch() {
  if (batchDepth_ > 0 && --batchDepth_ > 0) return;
  // Taken out first: should the merge run out of memory, the late points go, not the series.
  std::vector<SeriesPoint> late = std::move(late_);
  late_ = {};
  if (late.empty()) return;
  std::stable_sort(late.begin(), late.end(),
                   [](const SeriesPoint& a, const SeriesPoint& b) { return a.x < b.x; });
  PointBuffer merged;
  std::size_t i = 0, j = 0;
  const std::size_t held = points_.Size();
  while (i < held || j < late.size()) {
    if (j == late.size() || (i < held && points_[i].x <= late[j].x)) merged.PushBack(points_[i++]);
    else merged.PushBack(late[j++]);
  }
  points_ = std::move(merged);
  values_.Invalidate();
  NoteLast();
  Edited();
}

// The grown points in index order are the points added one by one: when they are in time
// order and none is earlier than the held ones, they already stand where adding would put them.
// Otherwise they are taken out and merged as a batch (which keeps the order adding gives).
void Series::FinishGrow(std::size_t from) {
  const std::size_t count = points_.Size();
  bool ordered = true;
  double last = from > 0 ? points_[from - 1].x : -HUGE_VAL;
  for (std::size_t i = from; i < count && ordered; ++i) {
    const double x = points_[i].x;
    ordered = x >= last;
    last = x;
  }
  if (!ordered) {
    std::vector<SeriesPoint> late;
    try {
      late.reserve(count - from);
      for (std::size_t i = from; i < count; ++i) late.push_back(points_[i]);
    } catch (const std::bad_alloc&) {  // no room to sort them: they go, the series stays whole
      late.clear();
    }
    points_.ShrinkTo(from);
    if (batchDepth_ > 0) {  // merged with the batch's other late points when it ends
      try {
        late_.insert(late_.end(), late.begin(), late.end());
      } catch (const std::bad_alloc&) {
      }
    } else {
      late_ = std::move(late);
      EndBatch();
    }
  }
  NoteLast();
  Edited();
}

ChartSeriesBatch::~ChartSeriesBatch() {
  for (int n = 0; n < kSeriesCount; ++n) {
    try {
      series_[n].EndBatch();
    } catch (const std::bad_alloc&) {  // the set-aside points are lost, the series stays whole
    }
  }
}

ChartSeries::ChartSeries() {
  // The capture's first tick takes a block for every shown series: have them ready by then.
  PointBuffer::PrepareBlocks();
  for (std::size_t i = 64; i < series_.size(); ++i) series_[i].Stairs = true;
}

uint64_t ChartSeries::Edits() const {
  uint64_t sum = 0;
  for (const Series& s : series_) sum += s.Edits();
  return sum;
}

uint64_t ChartSeries::Revision() const {
  uint64_t sum = 0;
  for (const Series& s : series_) sum += s.Revision();
  return sum;
}

void Series::DeleteAt(std::size_t i) {
  if (i >= points_.Size()) return;
  points_.EraseAt(i);
  values_.Invalidate();
  NoteLast();
  Edited();
}

void Series::Clear() {
  Edited();
  points_.Clear();
  values_.Reset();
  NoteLast();
  std::vector<SeriesPoint>().swap(late_);
}

}  // namespace velnoris::series
