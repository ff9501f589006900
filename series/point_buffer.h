#pragma once
// The points of one series, in fixed-size blocks: appending at the back and removing at the
// front cost O(1) in the worst case, not only on average, because a full block is never copied
// or grown: the next point goes into a new block. Indexed access is O(1); insertion in the middle
// (only points that arrive out of time order) moves the points on the shorter side, O(n).
//
// Layout: a block holds 2^blockShift points; the blocks sit in a ring of block slots, split into
// chunks of 2^chunkShift slots; a directory of 2^directoryShift chunks covers the ring. The
// directory and each chunk are fixed arrays, allocated when first needed and never resized, so
// adding a block costs at most three allocations of a fixed size whatever the series' length; a
// chunk is freed when its last block goes. A buffer that has never needed a second block keeps
// its one block without directory or chunk.
//
// Series grow in step (one point each per tick), so they would all need a new block in the same
// tick. Instead each buffer gets the next block, chunk and directory ready (and the next slot's
// page of the chunk written) when its last block reaches a fill level of its own, spread over
// buffers as they are created, so that a tick allocates for a few series at most. Only the
// first point of an empty buffer allocates at once. Trimmed in step, series would all free a
// chunk in the same tick: each keeps its last free chunk for the next one it needs.
//
// Points never move once stored except by InsertAt and EraseAt: a reference stays valid across
// PushBack and PopFront of other points.
//
// Share hands out the points held at that moment without copying them: the snapshot holds the
// blocks (a count of holders in front of each block; the last holder frees it), and may be read
// on another thread while this buffer goes on appending and trimming on its own: appending only
// writes points past the snapshot's, and a block that a snapshot still holds is never reused.
// InsertAt and EraseAt, which move stored points, first give the buffer its own copy of every
// block that a snapshot holds.
//
// Memory: 24 bytes a point plus at most four blocks (the partly used ones at each end and two
// kept ready), the allocator's own word, the count of holders and 8 bytes of chunk per block
// (about 6 % by default), and the directory (128 KiB of address space, of which only the pages
// in use become resident) once a second block was needed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace velnoris::series {

// One chart point: 24 bytes.
struct SeriesPoint {
  double x = 0.0;      // time, days since 1899-12-30 local time
  double y = 0.0;      // lane + value
  uint32_t color = 0;  // the input's LineColor when the point was added

  bool operator==(const SeriesPoint&) const = default;
};

// The points of a buffer as they were when PointBuffer::Share made it; move-only. Reading it
// from any one thread is safe while the buffer changes on its own.
class PointSnapshot {
 public:
  PointSnapshot() = default;
  PointSnapshot(PointSnapshot&& other) noexcept { Swap(other); }
  PointSnapshot& operator=(PointSnapshot&& other) noexcept {
    PointSnapshot taken(std::move(other));
    Swap(taken);
    return *this;
  }
  PointSnapshot(const PointSnapshot&) = delete;
  PointSnapshot& operator=(const PointSnapshot&) = delete;
  ~PointSnapshot();

  std::size_t Count() const { return size_; }
  // i < Count(), counted from the oldest point.
  const SeriesPoint& Point(std::size_t i) const {
    const std::size_t pos = head_ + i;
    return blocks_[pos >> shift_][pos & mask_];
  }

 private:
  friend class PointBuffer;
  void Swap(PointSnapshot& other) noexcept;
  std::vector<SeriesPoint*> blocks_;  // one hold on each
  std::size_t head_ = 0;              // position of point 0 in blocks_[0]
  std::size_t size_ = 0;
  std::size_t mask_ = 0;
  unsigned shift_ = 0;
};

class PointBuffer {
 public:
  // The three shifts add up to 30 at most, blockShift is 2 at least and directoryShift 16 at
  // most (std::invalid_argument otherwise). The default holds up to 2^30 points (24 GiB) in
  // blocks of 1,024 points (24 KiB): the chart view and the file writers walk long series point
  // by point, and a block that size reads as fast as one array, while a series of a million
  // points needs under a thousand blocks; chunks of 1,024 slots cover a million points each.
  // Smaller layouts let tests reach the ring's wrap and its limit quickly.
  struct Layout {
    unsigned blockShift = 10;
    unsigned chunkShift = 10;
    unsigned directoryShift = 10;
  };

  PointBuffer() : PointBuffer(Layout{}) {}
  explicit PointBuffer(Layout layout);
  PointBuffer(const PointBuffer& other);
  PointBuffer(PointBuffer&& other) noexcept;
  PointBuffer& operator=(const PointBuffer& other);
  PointBuffer& operator=(PointBuffer&& other) noexcept;
  ~PointBuffer();

  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // Points the blocks held by the buffer can store, the blocks kept ready included.
  std::size_t Capacity() const;
  // i < Size(): point i counted from the oldest.
  const SeriesPoint& operator[](std::size_t i) const { return At(head_ + i); }
  // Not for writing while a snapshot shares the buffer's blocks (the snapshot would see it).
  SeriesPoint& operator[](std::size_t i) { return At(head_ + i); }
  const SeriesPoint& Back() const { return last_[(head_ + size_ - 1) & blockMask_]; }
  // Throws std::bad_alloc when memory or the ring is exhausted; the buffer is then unchanged.
  void PushBack(const SeriesPoint& p) { PushBack(p.x, p.y, p.color); }
  // The fields are stored one by one: copying a point whole moves its padding too, which reads
  // back a word only half written and waits for every store before it (the new points of the
  // other series, often still on their way from memory).
  void PushBack(double x, double y, uint32_t color) {
    const uint32_t pos = head_ + size_;
    if (pos == end_) AddBlockAtBack();
    const uint32_t at = pos & blockMask_;
    SeriesPoint& point = last_[at];  // a new point is always in the last block
    point.x = x;
    point.y = y;
    point.color = color;
    // 128 series append side by side, too many streams for the processor to foresee: the line
    // a few points on is asked for now, so that a later point does not wait for memory.
    if (at + kPrefetchAhead <= blockMask_) __builtin_prefetch(&last_[at + kPrefetchAhead], 1);
    ++size_;
    if ((pos & blockMask_) == prepareAt_) PrepareNextBlock();
  }
  void PopFront() {  // no effect when empty
    if (size_ == 0) return;
    ++head_;
    if (--size_ == 0 || head_ > blockMask_) DropFirstBlock();
  }
  // i <= Size(): the point becomes point i, later points move up by one. Throws as PushBack.
  void InsertAt(std::size_t i, const SeriesPoint& p);
  // No effect when i >= Size(). Throws std::bad_alloc when a block a snapshot holds cannot be
  // copied; the buffer is then unchanged.
  void EraseAt(std::size_t i);
  // Removes every point and gives the memory back (blocks a snapshot holds go with it).
  void Clear();
  // n more points at the back whose fields are left unset: the caller writes each (through
  // operator[], from any threads, each point by one of them) before anything reads it. All or
  // nothing: throws std::bad_alloc with the buffer unchanged.
  void Grow(std::size_t n);
  // Removes the points from index n on (no effect when n >= Size()).
  void ShrinkTo(std::size_t n) {
    while (size_ > n) PopBack();
  }
  // i < end <= Size(): points i, i + 1, ... up to end or to the end of point i's block, which
  // lie one after the other in memory. A walk over a range span by span reads it as one array
  // would, without the block lookup of operator[] at every point.
  std::span<const SeriesPoint> Run(std::size_t i, std::size_t end) const {
    const std::size_t pos = head_ + i;
    const std::size_t inBlock = BlockPoints() - (pos & blockMask_);
    return {&At(pos), std::min(inBlock, end - i)};
  }
  // The points held now, sharing their blocks; O(number of blocks). Throws std::bad_alloc.
  PointSnapshot Share() const;
  // Starts making blocks of the default layout ready ahead, backed by memory, on a thread of
  // their own (see series/block_reserve.h); the first block taken otherwise starts it.
  static void PrepareBlocks();

 private:
  // One directory entry: a chunk of block slots, and how many of them hold a block.
  struct Chunk {
    SeriesPoint** blocks = nullptr;  // owned, 2^chunkShift slots once allocated
    std::size_t used = 0;
  };

  static constexpr uint32_t kPrefetchAhead = 16;

  // Position `pos` counts points from the start of the first block.
  SeriesPoint& At(std::size_t pos) const {
    if (pos <= blockMask_) return first_[pos];  // the only block while there is no directory
    const std::size_t slot = (firstSlot_ + (pos >> blockShift_)) & SlotMask();
    return directory_[slot >> chunkShift_].blocks[slot & ChunkMask()][pos & blockMask_];
  }
  uint32_t BlockPoints() const { return blockMask_ + 1; }
  std::size_t Blocks() const { return end_ >> blockShift_; }
  std::size_t ChunkMask() const { return (std::size_t{1} << chunkShift_) - 1; }
  std::size_t SlotMask() const { return (std::size_t{1} << (chunkShift_ + directoryShift_)) - 1; }
  std::size_t SlotOf(std::size_t block) const { return (firstSlot_ + block) & SlotMask(); }
  SeriesPoint* TakeBlock();
  void ReleaseBlock(SeriesPoint* block);
  SeriesPoint*& BlockSlot(std::size_t block);  // where block `block` of the ring is held
  // Before stored points move: every block a snapshot holds is replaced by a copy of its own.
  void Unshare();
  void UseDirectory();
  Chunk& ChunkOf(std::size_t slot);  // allocated when missing
  // Each throws std::bad_alloc before any change when memory or the ring is exhausted.
  void AddBlockAtBack();
  void AddBlockAtFront();
  SeriesPoint* PlaceBlock(std::size_t slot);
  SeriesPoint* BlockIn(std::size_t slot) const;
  void RemoveFirstBlock();
  void RemoveLastBlock();
  void ClearSlot(std::size_t slot);
  void PrepareNextBlock() noexcept;
  void DropFirstBlock();  // after PopFront emptied the first block
  void PopBack();
  void Swap(PointBuffer& other) noexcept;

  // Small, so that the 128 series of a tick stay in the processor's cache. What a tick reads and
  // writes (the last point, appending, trimming) comes first, in 40 bytes, and needs no walk
  // through the directory. Positions fit 32 bits: the ring holds at most 2^30 points.
  SeriesPoint* first_ = nullptr;  // first block in use (owned by it while there is no directory)
  SeriesPoint* last_ = nullptr;   // last block in use
  uint32_t head_ = 0;             // position of point 0 in the first block
  uint32_t size_ = 0;
  uint32_t end_ = 0;              // position just past the last block in use
  uint32_t blockMask_;
  uint32_t prepareAt_;            // fill level of the last block at which the next is made ready
  uint8_t blockShift_, chunkShift_, directoryShift_;
  // Owned: released or prepared blocks for the next ones needed, most recent first, each
  // holding the link to the next in its first bytes. At most two, so that a series trimmed as
  // fast as it grows reuses its blocks instead of allocating one and freeing one per block.
  uint8_t spareCount_ = 0;
  SeriesPoint* spares_ = nullptr;

  Chunk* directory_ = nullptr;    // owned, 2^directoryShift entries once allocated
  SeriesPoint** spareChunk_ = nullptr;  // owned: a chunk no block uses, all null
  uint32_t firstSlot_ = 0;        // ring slot of the first block
  uint16_t chunks_ = 0;           // chunks allocated
  uint16_t color_;                // tells this buffer's ring start from others'; see UseDirectory
};

}  // namespace velnoris::series
