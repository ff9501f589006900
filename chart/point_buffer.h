#pragma once
// A growable ring buffer of series points: O(1) append at the back and removal at the front,
// O(1) indexed access, O(n) insertion in the middle (only points that arrive out of time order).
#include <cstddef>
#include <vector>

namespace velnoris {

struct SeriesPoint;

class PointBuffer {
 public:
  std::size_t Size() const { return size_; }
  const SeriesPoint& operator[](std::size_t i) const;
  SeriesPoint& operator[](std::size_t i);
  const SeriesPoint& Back() const { return (*this)[size_ - 1]; }
  void PushBack(const SeriesPoint& p);
  void PopFront();
  void InsertAt(std::size_t i, const SeriesPoint& p);
  void EraseAt(std::size_t i);
  void Clear();

 private:
  void Grow();
  std::vector<SeriesPoint> slots_;  // capacity is a power of two (or 0)
  std::size_t head_ = 0;            // slot of element 0
  std::size_t size_ = 0;
};

}  // namespace velnoris
