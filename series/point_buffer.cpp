#include "series/point_buffer.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "series/block_reserve.h"

namespace velnoris::series {

namespace {

// Blocks are raw storage (a point is an implicit-lifetime type): a new block is not written
// before its points are. In front of the points, in a header that keeps them aligned as the
// allocator's memory is, the number of holders: the buffer that uses the block, and each
// snapshot that shares it.
using Holders = std::atomic<uint32_t>;
constexpr std::size_t kHeaderBytes = 16;
static_assert(sizeof(Holders) <= kHeaderBytes && kHeaderBytes % alignof(SeriesPoint) == 0);

constexpr std::size_t kDefaultBlockBytes =
    kHeaderBytes + (std::size_t{1} << PointBuffer::Layout{}.blockShift) * sizeof(SeriesPoint);

// Blocks of the default size come already backed from a reserve when it has one ready.
BlockReserve& DefaultBlocks() {
  static BlockReserve reserve(kDefaultBlockBytes);
  return reserve;
}

}  // namespace

void PointBuffer::PrepareBlocks() { DefaultBlocks().Start(); }

namespace {

SeriesPoint* NewBlock(std::size_t points) {
  const std::size_t bytes = kHeaderBytes + points * sizeof(SeriesPoint);
  void* ready = bytes == kDefaultBlockBytes ? DefaultBlocks().Take() : nullptr;
  char* memory = static_cast<char*>(ready != nullptr ? ready : ::operator new(bytes));
  new (memory) Holders(1);
  return reinterpret_cast<SeriesPoint*>(memory + kHeaderBytes);
}
Holders& HoldersOf(SeriesPoint* block) {
  return *std::launder(reinterpret_cast<Holders*>(reinterpret_cast<char*>(block) - kHeaderBytes));
}
void DeleteBlock(SeriesPoint* block) { ::operator delete(reinterpret_cast<char*>(block) - kHeaderBytes); }

// Snapshots are only made on the buffer's own thread, so a block held by the buffer alone stays
// so until the buffer shares it again; the acquiring load sees the reads of a snapshot that let
// go of it, before the buffer writes into it again.
bool HeldElsewhere(SeriesPoint* block) { return HoldersOf(block).load(std::memory_order_acquire) != 1; }
// Gives up one hold; the last holder frees the block, whichever thread it runs on.
void Unhold(SeriesPoint* block) {
  if (HoldersOf(block).fetch_sub(1, std::memory_order_acq_rel) == 1) DeleteBlock(block);
}

// The directory and the chunks start all null. They come straight from the system, which hands
// over zeroed pages as they are first touched: allocating one costs a system call, however
// large, and only the pages in use are ever resident.
template <typename T>
T* NewZeroed(std::size_t count) {
  void* memory =
      mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  return static_cast<T*>(memory);
}
template <typename T>
void FreeZeroed(T* memory, std::size_t count) {
  munmap(memory, count * sizeof(T));
}

std::atomic<uint32_t> gCreated{0};

// Successive buffers get fill levels far apart, between a quarter and three quarters of a block.
uint32_t PrepareLevel(uint32_t n, uint32_t blockPoints) {
  const uint64_t spread = (uint64_t{n} * 0x9E3779B97F4A7C15ull) >> 40;  // golden-ratio sequence
  return blockPoints / 4 + static_cast<uint32_t>(spread % (blockPoints / 2 + 1));
}

void CheckLayout(const PointBuffer::Layout& layout) {
  if (layout.blockShift < 2 || layout.directoryShift > 16 ||
      layout.blockShift + layout.chunkShift + layout.directoryShift > 30)
    throw std::invalid_argument("PointBuffer layout out of range");
}

}  // namespace

PointBuffer::PointBuffer(Layout layout)
    : blockMask_((CheckLayout(layout),
                  static_cast<uint32_t>((uint32_t{1} << layout.blockShift) - 1))),
      blockShift_(static_cast<uint8_t>(layout.blockShift)),
      chunkShift_(static_cast<uint8_t>(layout.chunkShift)),
      directoryShift_(static_cast<uint8_t>(layout.directoryShift)) {
  const uint32_t n = gCreated.fetch_add(1, std::memory_order_relaxed);
  prepareAt_ = PrepareLevel(n, blockMask_ + 1);
  color_ = static_cast<uint16_t>(n);
}

PointBuffer::PointBuffer(const PointBuffer& other)
    : PointBuffer(Layout{other.blockShift_, other.chunkShift_, other.directoryShift_}) {
  for (std::size_t i = 0; i < other.size_; ++i) PushBack(other[i]);
}

PointBuffer::PointBuffer(PointBuffer&& other) noexcept
    : PointBuffer(Layout{other.blockShift_, other.chunkShift_, other.directoryShift_}) {
  Swap(other);
}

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
  std::swap(first_, other.first_);
  std::swap(last_, other.last_);
  std::swap(head_, other.head_);
  std::swap(size_, other.size_);
  std::swap(end_, other.end_);
  std::swap(blockMask_, other.blockMask_);
  std::swap(blockShift_, other.blockShift_);
  std::swap(chunkShift_, other.chunkShift_);
  std::swap(directoryShift_, other.directoryShift_);
  std::swap(spareCount_, other.spareCount_);
  std::swap(spares_, other.spares_);
  std::swap(directory_, other.directory_);
  std::swap(spareChunk_, other.spareChunk_);
  std::swap(firstSlot_, other.firstSlot_);
  std::swap(chunks_, other.chunks_);
}

std::size_t PointBuffer::Capacity() const {
  return (Blocks() + spareCount_) * std::size_t{BlockPoints()};
}

SeriesPoint* PointBuffer::TakeBlock() {
  if (spares_ == nullptr) return NewBlock(BlockPoints());
  SeriesPoint* block = spares_;
  std::memcpy(&spares_, static_cast<const void*>(block), sizeof spares_);
  --spareCount_;
  return block;
}

void PointBuffer::ReleaseBlock(SeriesPoint* block) {
  if (HeldElsewhere(block)) {
    Unhold(block);  // a snapshot still reads it, and frees it unless the buffer is the last
    return;
  }
  if (spareCount_ >= 2) {
    DeleteBlock(block);
    return;
  }
  std::memcpy(static_cast<void*>(block), &spares_, sizeof spares_);
  spares_ = block;
  ++spareCount_;
}

// From one block kept alone to the ring. Directories and chunks start on a page boundary, and
// series in step use the same slot numbers: each buffer starts its ring at a slot of its own,
// so that the entries a tick reads lie in different lines of the processor's cache instead of
// competing for the same ones.
void PointBuffer::UseDirectory() {
  const std::size_t entries = std::size_t{1} << directoryShift_;
  const std::size_t entry = (std::size_t{color_} * 4) & (entries - 1);  // 4 entries a line
  const std::size_t start =
      ((entry << chunkShift_) | ((std::size_t{color_} * 8) & ChunkMask())) & SlotMask();
  Chunk* directory = NewZeroed<Chunk>(entries);
  if (first_ != nullptr) {
    Chunk& chunk = directory[start >> chunkShift_];
    try {
      chunk.blocks = NewZeroed<SeriesPoint*>(ChunkMask() + 1);
    } catch (...) {
      FreeZeroed(directory, entries);
      throw;
    }
    chunk.blocks[start & ChunkMask()] = first_;
    chunk.used = 1;
    chunks_ = 1;
  }
  firstSlot_ = static_cast<uint32_t>(start);
  directory_ = directory;
}

PointBuffer::Chunk& PointBuffer::ChunkOf(std::size_t slot) {
  // A chunk allocated here stays even if what follows fails: it is reused, or freed by Clear.
  Chunk& chunk = directory_[slot >> chunkShift_];
  if (chunk.blocks == nullptr) {
    if (spareChunk_ != nullptr) {
      chunk.blocks = spareChunk_;
      spareChunk_ = nullptr;
    } else {
      chunk.blocks = NewZeroed<SeriesPoint*>(ChunkMask() + 1);
    }
    ++chunks_;
  }
  return chunk;
}

SeriesPoint* PointBuffer::PlaceBlock(std::size_t slot) {
  Chunk& chunk = ChunkOf(slot);
  SeriesPoint* block = TakeBlock();
  chunk.blocks[slot & ChunkMask()] = block;
  ++chunk.used;
  return block;
}

SeriesPoint* PointBuffer::BlockIn(std::size_t slot) const {
  return directory_[slot >> chunkShift_].blocks[slot & ChunkMask()];
}

void PointBuffer::ClearSlot(std::size_t slot) {
  Chunk& chunk = directory_[slot >> chunkShift_];
  SeriesPoint*& held = chunk.blocks[slot & ChunkMask()];
  SeriesPoint* block = held;
  held = nullptr;
  if (--chunk.used == 0) {
    // Every slot of it is null again: kept as it is for the next chunk needed.
    if (spareChunk_ == nullptr) spareChunk_ = chunk.blocks;
    else FreeZeroed(chunk.blocks, ChunkMask() + 1);
    chunk.blocks = nullptr;
    --chunks_;
  }
  ReleaseBlock(block);
}

void PointBuffer::AddBlockAtBack() {
  if (directory_ == nullptr) {
    if (end_ == 0) {
      first_ = last_ = TakeBlock();
      end_ = BlockPoints();
      return;
    }
    UseDirectory();
  }
  if (Blocks() > SlotMask()) throw std::bad_alloc();  // every slot of the ring in use
  last_ = PlaceBlock(SlotOf(Blocks()));
  if (end_ == 0) first_ = last_;
  end_ += BlockPoints();
}

void PointBuffer::AddBlockAtFront() {
  if (directory_ == nullptr) {
    if (end_ == 0) {
      first_ = last_ = TakeBlock();
      end_ = BlockPoints();
      head_ += BlockPoints();
      return;
    }
    UseDirectory();
  }
  if (Blocks() > SlotMask()) throw std::bad_alloc();
  const std::size_t slot = (firstSlot_ + SlotMask()) & SlotMask();
  first_ = PlaceBlock(slot);
  if (end_ == 0) last_ = first_;
  firstSlot_ = static_cast<uint32_t>(slot);
  end_ += BlockPoints();
  head_ += BlockPoints();
}

// Positions count from the first block, so removing it moves them all down by a block; the
// caller adjusts head_.
void PointBuffer::RemoveFirstBlock() {
  if (directory_ == nullptr) {
    ReleaseBlock(first_);
  } else {
    ClearSlot(firstSlot_);
    firstSlot_ = static_cast<uint32_t>(SlotOf(1));
  }
  end_ -= BlockPoints();
  if (end_ == 0) first_ = last_ = nullptr;
  else first_ = BlockIn(firstSlot_);
}

void PointBuffer::RemoveLastBlock() {
  if (directory_ == nullptr) ReleaseBlock(first_);
  else ClearSlot(SlotOf(Blocks() - 1));
  end_ -= BlockPoints();
  if (end_ == 0) first_ = last_ = nullptr;
  else last_ = BlockIn(SlotOf(Blocks() - 1));
}

// What the next block at the back needs, allocated ahead. Failing here costs nothing: the
// allocation is tried again when the block is needed, and its failure reported then.
void PointBuffer::PrepareNextBlock() noexcept {
  try {
    if (directory_ == nullptr) UseDirectory();
    if (Blocks() <= SlotMask()) {
      // The slot is free. Writing it makes its page of the chunk resident now, at this buffer's
      // own fill level, instead of in the tick where every series reaches that page.
      const std::size_t slot = SlotOf(Blocks());
      ChunkOf(slot).blocks[slot & ChunkMask()] = nullptr;
    }
    if (spareCount_ == 0) ReleaseBlock(NewBlock(BlockPoints()));
  } catch (const std::bad_alloc&) {
  }
}

void PointBuffer::DropFirstBlock() {
  RemoveFirstBlock();
  if (size_ == 0) head_ = 0;
  else head_ -= BlockPoints();
}

void PointBuffer::PopBack() {
  --size_;
  if (size_ == 0) {
    RemoveLastBlock();
    head_ = 0;
  } else if (head_ + size_ <= end_ - BlockPoints()) {
    RemoveLastBlock();  // its points are all gone
  }
}

SeriesPoint*& PointBuffer::BlockSlot(std::size_t block) {
  if (directory_ == nullptr) return first_;
  const std::size_t slot = SlotOf(block);
  return directory_[slot >> chunkShift_].blocks[slot & ChunkMask()];
}

void PointBuffer::Unshare() {
  for (std::size_t b = 0; b < Blocks(); ++b) {
    SeriesPoint*& held = BlockSlot(b);
    SeriesPoint* const shared = held;
    if (!HeldElsewhere(shared)) continue;
    SeriesPoint* const own = NewBlock(BlockPoints());  // may throw: the points are unchanged
    std::memcpy(static_cast<void*>(own), static_cast<const void*>(shared),
                std::size_t{BlockPoints()} * sizeof(SeriesPoint));
    held = own;
    if (first_ == shared) first_ = own;
    if (last_ == shared) last_ = own;
    Unhold(shared);
  }
}

PointSnapshot PointBuffer::Share() const {
  PointSnapshot snapshot;
  if (size_ == 0) return snapshot;
  const std::size_t firstBlock = head_ >> blockShift_;
  const std::size_t lastBlock = (std::size_t{head_} + size_ - 1) >> blockShift_;
  snapshot.blocks_.reserve(lastBlock - firstBlock + 1);
  for (std::size_t b = firstBlock; b <= lastBlock; ++b) {
    SeriesPoint* const block = directory_ == nullptr ? first_ : BlockIn(SlotOf(b));
    HoldersOf(block).fetch_add(1, std::memory_order_relaxed);  // handed over under a lock
    snapshot.blocks_.push_back(block);
  }
  snapshot.head_ = head_ & blockMask_;
  snapshot.size_ = size_;
  snapshot.mask_ = blockMask_;
  snapshot.shift_ = blockShift_;
  return snapshot;
}

PointSnapshot::~PointSnapshot() {
  for (SeriesPoint* block : blocks_) Unhold(block);
}

void PointSnapshot::Swap(PointSnapshot& other) noexcept {
  blocks_.swap(other.blocks_);
  std::swap(head_, other.head_);
  std::swap(size_, other.size_);
  std::swap(mask_, other.mask_);
  std::swap(shift_, other.shift_);
}

void PointBuffer::InsertAt(std::size_t i, const SeriesPoint& p) {
  const SeriesPoint value = p;  // p may be one of the points about to move
  if (i >= size_) {
    PushBack(value);
    return;
  }
  Unshare();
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
  Unshare();
  if (i < size_ / 2) {
    for (std::size_t k = i; k > 0; --k) (*this)[k] = (*this)[k - 1];
    PopFront();
  } else {
    for (std::size_t k = i; k + 1 < size_; ++k) (*this)[k] = (*this)[k + 1];
    PopBack();
  }
}

void PointBuffer::Grow(std::size_t n) {
  // Positions fit 32 bits: the ring never holds more than 2^30 points.
  if (n > (std::size_t{1} << 30) - size_) throw std::bad_alloc();
  const uint32_t oldEnd = end_;
  try {
    while (std::size_t{head_} + size_ + n > end_) AddBlockAtBack();
  } catch (const std::bad_alloc&) {
    while (end_ > oldEnd) RemoveLastBlock();
    throw;
  }
  size_ += static_cast<uint32_t>(n);
}

void PointBuffer::Clear() {
  if (directory_ == nullptr) {
    if (first_ != nullptr) Unhold(first_);
  } else {
    for (std::size_t b = 0; b < Blocks(); ++b) Unhold(BlockIn(SlotOf(b)));
    // The chunks follow the first block's in ring order (a chunk made ready ahead comes right
    // after the last one in use), so the walk stops long before the end of the directory.
    const std::size_t entries = std::size_t{1} << directoryShift_;
    std::size_t c = firstSlot_ >> chunkShift_;
    for (std::size_t seen = 0; chunks_ > 0 && seen < entries; ++seen, c = (c + 1) & (entries - 1)) {
      if (directory_[c].blocks == nullptr) continue;
      FreeZeroed(directory_[c].blocks, ChunkMask() + 1);
      --chunks_;
    }
    FreeZeroed(directory_, entries);
    directory_ = nullptr;
  }
  if (spareChunk_ != nullptr) FreeZeroed(spareChunk_, ChunkMask() + 1);
  spareChunk_ = nullptr;
  while (spareCount_ > 0) DeleteBlock(TakeBlock());
  first_ = last_ = nullptr;
  firstSlot_ = 0;
  chunks_ = 0;
  end_ = 0;
  head_ = 0;
  size_ = 0;
}

}  // namespace velnoris::series
