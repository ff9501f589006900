#pragma once
// A growable ring buffer of series points: O(1) append at the back and removal at the front,
// O(1) indexed access, O(n) insertion in the middle (only points that arrive out of time order).
// The buffer owns its slots; a reference to a point is valid until the next change.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velnoris {

// One chart point: 24 bytes.
struct SeriesPoint {
  double x = 0.0;      // time, days since 1899-12-30 local time
  double y = 0.0;      // lane + value
  uint32_t color = 0;  // the input's LineColor when the point was added

  bool operator==(const SeriesPoint&) const = default;
};

class PointBuffer {
 public:
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  std::size_t Capacity() const { return slots_.size(); }
  // i < Size(): point i counted from the oldest.
  const SeriesPoint& operator[](std::size_t i) const { return slots_[(head_ + i) & mask_]; }
  SeriesPoint& operator[](std::size_t i) { return slots_[(head_ + i) & mask_]; }
  const SeriesPoint& Back() const { return (*this)[size_ - 1]; }
  void PushBack(const SeriesPoint& p);
  void PopFront();  // no effect when empty
  // i <= Size(): the point becomes point i, later points move up by one.
  void InsertAt(std::size_t i, const SeriesPoint& p);
  void EraseAt(std::size_t i);  // no effect when i >= Size()
  // Removes every point and gives the memory back.
  void Clear();

 private:
  void Grow();
  std::vector<SeriesPoint> slots_;  // owned; capacity is a power of two (or 0)
  std::size_t mask_ = 0;            // slots_.size() - 1, or 0 when empty
  std::size_t head_ = 0;            // slot of point 0
  std::size_t size_ = 0;
};

}  // namespace velnoris
