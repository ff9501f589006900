#include "chart/point_buffer.h"

#include <utility>

namespace velnoris {

namespace {
constexpr std::size_t kInitialCapacity = 16;
}

void PointBuffer::Grow() {
  const std::size_t capacity = slots_.empty() ? kInitialCapacity : slots_.size() * 2;
  std::vector<SeriesPoint> grown(capacity);
  for (std::size_t i = 0; i < size_; ++i) grown[i] = (*this)[i];
  slots_ = std::move(grown);
  mask_ = capacity - 1;
  head_ = 0;
}

void PointBuffer::PushBack(const SeriesPoint& p) {
  if (size_ == slots_.size()) Grow();
  slots_[(head_ + size_) & mask_] = p;
  ++size_;
}

void PointBuffer::PopFront() {
  if (size_ == 0) return;
  head_ = (head_ + 1) & mask_;
  --size_;
}

void PointBuffer::InsertAt(std::size_t i, const SeriesPoint& p) {
  if (i >= size_) {
    PushBack(p);
    return;
  }
  if (size_ == slots_.size()) Grow();
  if (i < size_ / 2) {
    // Cheaper to move the points before i one slot towards the front.
    head_ = (head_ + mask_) & mask_;
    for (std::size_t k = 0; k < i; ++k) (*this)[k] = (*this)[k + 1];
  } else {
    for (std::size_t k = size_; k > i; --k) (*this)[k] = (*this)[k - 1];
  }
  (*this)[i] = p;
  ++size_;
}

void PointBuffer::EraseAt(std::size_t i) {
  if (i >= size_) return;
  if (i < size_ / 2) {
    for (std::size_t k = i; k > 0; --k) (*this)[k] = (*this)[k - 1];
    head_ = (head_ + 1) & mask_;
  } else {
    for (std::size_t k = i; k + 1 < size_; ++k) (*this)[k] = (*this)[k + 1];
  }
  --size_;
}

void PointBuffer::Clear() {
  std::vector<SeriesPoint>().swap(slots_);
  mask_ = 0;
  head_ = 0;
  size_ = 0;
}

}  // namespace velnoris
