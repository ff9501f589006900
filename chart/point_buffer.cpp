#include "chart/point_buffer.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace velnoris {

namespace {

// Blocks are raw storage: a point is an implicit-lifetime type, and leaving a new block
// untouched spreads its page faults over the ticks that fill it instead of taking them all in
// the tick that allocates it.
SeriesPoint* NewBlock(std::size_t points) {
  return static_cast<SeriesPoint*>(::operator new(points * sizeof(SeriesPoint)));
}
void DeleteBlock(SeriesPoint* block) { ::operator delete(block); }

// The directory and the chunks start all null; calloc hands fresh memory over without writing
// it, so only the pages actually used are ever touched.
template <typename T>
T* NewZeroed(std::size_t count) {
  void* memory = std::calloc(count, sizeof(T));
  if (memory == nullptr) throw std::bad_alloc();
  return static_cast<T*>(memory);
}

// Successive buffers get fill levels far apart, between a quarter and three quarters of a block.
std::size_t NextPrepareLevel(std::size_t blockPoints) {
  static std::atomic<uint32_t> created{0};
  const uint32_t n = created.fetch_add(1, std::memory_order_relaxed);
  const uint64_t spread = (uint64_t{n} * 0x9E3779B97F4A7C15ull) >> 40;  // golden-ratio sequence
  return blockPoints / 4 + static_cast<std::size_t>(spread % (blockPoints / 2 + 1));
}

}  // namespace

PointBuffer::PointBuffer(Layout layout)
    : layout_(layout),
      blockMask_((std::size_t{1} << layout.blockShift) - 1),
      chunkMask_((std::size_t{1} << layout.chunkShift) - 1),
      slotMask_((std::size_t{1} << (layout.chunkShift + layout.directoryShift)) - 1),
      prepareAt_(NextPrepareLevel(blockMask_ + 1)) {}

PointBuffer::PointBuffer(const PointBuffer& other) : PointBuffer(other.layout_) {
  for (std::size_t i = 0; i < other.size_; ++i) PushBack(other[i]);
}

PointBuffer::PointBuffer(PointBuffer&& other) noexcept : PointBuffer(other.layout_) { Swap(other); }

PointBuffer& PointBuffer::operator=(const PointBuffer& other) {
  if (this != &other) {
    PointBuffer copy(other);
    Swap(copy);
  }
  return *this;
}

PointBuffer& PointBuffer::operator=(PointBuffer&& other) noexcept {
  PointBuffer taken(std::move(other));
  Swap(taken);
  return *this;
}

PointBuffer::~PointBuffer() { Clear(); }

// The fill level stays with the object: it only has to differ between the buffers alive.
void PointBuffer::Swap(PointBuffer& other) noexcept {
  std::swap(layout_, other.layout_);
  std::swap(blockMask_, other.blockMask_);
  std::swap(chunkMask_, other.chunkMask_);
  std::swap(slotMask_, other.slotMask_);
  std::swap(directory_, other.directory_);
  std::swap(solo_, other.solo_);
  std::swap(first_, other.first_);
  std::swap(last_, other.last_);
  std::swap(spares_, other.spares_);
  std::swap(spareCount_, other.spareCount_);
  std::swap(firstSlot_, other.firstSlot_);
  std::swap(blocks_, other.blocks_);
  std::swap(head_, other.head_);
  std::swap(size_, other.size_);
}

std::size_t PointBuffer::Capacity() const {
  return (blocks_ + spareCount_) * (blockMask_ + 1);
}

SeriesPoint* PointBuffer::TakeBlock() {
  if (spareCount_ == 0) return NewBlock(blockMask_ + 1);
  SeriesPoint* block = spares_[--spareCount_];
  spares_[spareCount_] = nullptr;
  return block;
}

void PointBuffer::ReleaseBlock(SeriesPoint* block) {
  if (spareCount_ < spares_.size()) spares_[spareCount_++] = block;
  else DeleteBlock(block);
}

// From one block kept alone to the ring: the block goes into slot 0.
void PointBuffer::UseDirectory() {
  Chunk* directory = NewZeroed<Chunk>(std::size_t{1} << layout_.directoryShift);
  if (solo_ != nullptr) {
    try {
      directory[0].blocks = NewZeroed<SeriesPoint*>(chunkMask_ + 1);
    } catch (...) {
      std::free(directory);
      throw;
    }
    directory[0].blocks[0] = solo_;
    directory[0].used = 1;
    solo_ = nullptr;
  }
  firstSlot_ = 0;
  directory_ = directory;
}

PointBuffer::Chunk& PointBuffer::ChunkOf(std::size_t slot) {
  // A chunk allocated here stays even if what follows fails: it is reused, or freed by Clear.
  Chunk& chunk = directory_[slot >> layout_.chunkShift];
  if (chunk.blocks == nullptr) chunk.blocks = NewZeroed<SeriesPoint*>(chunkMask_ + 1);
  return chunk;
}

SeriesPoint* PointBuffer::PlaceBlock(std::size_t slot) {
  Chunk& chunk = ChunkOf(slot);
  SeriesPoint* block = TakeBlock();
  chunk.blocks[slot & chunkMask_] = block;
  ++chunk.used;
  return block;
}

SeriesPoint* PointBuffer::BlockIn(std::size_t slot) const {
  return directory_[slot >> layout_.chunkShift].blocks[slot & chunkMask_];
}

void PointBuffer::ClearSlot(std::size_t slot) {
  Chunk& chunk = directory_[slot >> layout_.chunkShift];
  SeriesPoint*& held = chunk.blocks[slot & chunkMask_];
  SeriesPoint* block = held;
  held = nullptr;
  if (--chunk.used == 0) {
    std::free(chunk.blocks);
    chunk.blocks = nullptr;
  }
  ReleaseBlock(block);
}

void PointBuffer::AddBlockAtBack() {
  if (directory_ == nullptr) {
    if (blocks_ == 0) {
      solo_ = first_ = last_ = TakeBlock();
      blocks_ = 1;
      return;
    }
    UseDirectory();
  }
  if (blocks_ > slotMask_) throw std::bad_alloc();  // every slot of the ring in use
  last_ = PlaceBlock(SlotOf(blocks_));
  if (blocks_ == 0) first_ = last_;
  ++blocks_;
}

void PointBuffer::AddBlockAtFront() {
  if (directory_ == nullptr) {
    if (blocks_ == 0) {
      solo_ = first_ = last_ = TakeBlock();
      blocks_ = 1;
      head_ += blockMask_ + 1;
      return;
    }
    UseDirectory();
  }
  if (blocks_ > slotMask_) throw std::bad_alloc();
  const std::size_t slot = (firstSlot_ + slotMask_) & slotMask_;
  first_ = PlaceBlock(slot);
  if (blocks_ == 0) last_ = first_;
  firstSlot_ = slot;
  ++blocks_;
  head_ += blockMask_ + 1;
}

void PointBuffer::RemoveFirstBlock() {
  if (directory_ == nullptr) {
    ReleaseBlock(solo_);
    solo_ = nullptr;
  } else {
    ClearSlot(firstSlot_);
    firstSlot_ = SlotOf(1);
  }
  --blocks_;
  if (blocks_ == 0) first_ = last_ = nullptr;
  else first_ = BlockIn(firstSlot_);
}

void PointBuffer::RemoveLastBlock() {
  if (directory_ == nullptr) {
    ReleaseBlock(solo_);
    solo_ = nullptr;
  } else {
    ClearSlot(SlotOf(blocks_ - 1));
  }
  --blocks_;
  if (blocks_ == 0) first_ = last_ = nullptr;
  else last_ = BlockIn(SlotOf(blocks_ - 1));
}

// What the next block at the back needs, allocated ahead. Failing here costs nothing: the
// allocation is tried again when the block is needed, and its failure reported then.
void PointBuffer::PrepareNextBlock() noexcept {
  try {
    if (directory_ == nullptr) UseDirectory();
    if (blocks_ <= slotMask_) ChunkOf(SlotOf(blocks_));
    if (spareCount_ == 0) spares_[spareCount_++] = NewBlock(blockMask_ + 1);
  } catch (const std::bad_alloc&) {
  }
}

void PointBuffer::PushBack(const SeriesPoint& p) {
  const SeriesPoint value = p;
  const std::size_t pos = head_ + size_;
  if ((pos >> layout_.blockShift) == blocks_) AddBlockAtBack();
  last_[pos & blockMask_] = value;  // a new point is always in the last block
  ++size_;
  if ((pos & blockMask_) == prepareAt_) PrepareNextBlock();
}

void PointBuffer::PopFront() {
  if (size_ == 0) return;
  ++head_;
  --size_;
  if (size_ == 0) {
    RemoveFirstBlock();
    head_ = 0;
  } else if (head_ > blockMask_) {
    RemoveFirstBlock();
    head_ -= blockMask_ + 1;
  }
}

void PointBuffer::PopBack() {
  --size_;
  if (size_ == 0) {
    RemoveLastBlock();
    head_ = 0;
  } else if (((head_ + size_ - 1) >> layout_.blockShift) + 1 < blocks_) {
    RemoveLastBlock();
  }
}

void PointBuffer::InsertAt(std::size_t i, const SeriesPoint& p) {
  const SeriesPoint value = p;  // p may be one of the points about to move
  if (i >= size_) {
    PushBack(value);
    return;
  }
  if (i < size_ / 2) {
    // Cheaper to move the points before i one place towards the front.
    if (head_ == 0) AddBlockAtFront();
    --head_;
    ++size_;
    for (std::size_t k = 0; k < i; ++k) (*this)[k] = (*this)[k + 1];
  } else {
    PushBack((*this)[size_ - 1]);
    for (std::size_t k = size_ - 2; k > i; --k) (*this)[k] = (*this)[k - 1];
  }
  (*this)[i] = value;
}

void PointBuffer::EraseAt(std::size_t i) {
  if (i >= size_) return;
  if (i < size_ / 2) {
    for (std::size_t k = i; k > 0; --k) (*this)[k] = (*this)[k - 1];
    PopFront();
  } else {
    for (std::size_t k = i; k + 1 < size_; ++k) (*this)[k] = (*this)[k + 1];
    PopBack();
  }
}

void PointBuffer::Clear() {
  if (directory_ != nullptr) {
    const std::size_t chunks = std::size_t{1} << layout_.directoryShift;
    for (std::size_t c = 0; c < chunks; ++c) {
      SeriesPoint** blocks = directory_[c].blocks;
      if (blocks == nullptr) continue;
      for (std::size_t s = 0; s <= chunkMask_; ++s) DeleteBlock(blocks[s]);
      std::free(blocks);
    }
    std::free(directory_);
    directory_ = nullptr;
  }
  DeleteBlock(solo_);
  solo_ = first_ = last_ = nullptr;
  for (SeriesPoint*& block : spares_) {
    DeleteBlock(block);
    block = nullptr;
  }
  spareCount_ = 0;
  firstSlot_ = 0;
  blocks_ = 0;
  head_ = 0;
  size_ = 0;
}

}  // namespace velnoris
