#include "ui/chart/frame_pacer.h"

namespace velnoris::chart {

namespace {
// b - a, positive when b is later, across the counter's wrap.
int32_t Later(uint32_t a, uint32_t b) { return static_cast<int32_t>(b - a); }
// Beyond this many frames from the grid, a paint starts a new grid.
constexpr int32_t kKeptFrames = 64;
}  // namespace

uint32_t FramePacer::MsToNextPaint(uint32_t nowMs) const {
  if (!painted_) return 0;
  const int32_t wait = Later(nowMs, nextMs_);
  // Further ahead than any paint can have pushed it: the clock was changed, not the frame.
  if (wait > static_cast<int32_t>(frameMs_) * kKeptFrames) return 0;
  return wait > 0 ? static_cast<uint32_t>(wait) : 0;
}

void FramePacer::Painted(uint32_t startMs, uint32_t endMs) {
  // The boundary of the frame the paint started in: the grid keeps its phase across short idle
  // spells and early paints (an exposure), and starts afresh at the first paint or after long.
  const int32_t frame = static_cast<int32_t>(frameMs_);
  const int32_t offset = Later(nextMs_, startMs);
  uint32_t base = startMs;
  if (painted_ && offset < frame * kKeptFrames && offset > -frame * kKeptFrames) {
    base = nextMs_;
    while (Later(base, startMs) >= frame) base += frameMs_;
    while (Later(startMs, base) > 0) base -= frameMs_;
  }
  painted_ = true;
  // The next paint starts at the first boundary after that frame that this paint did not run
  // into: a paint of 1.2 frames skips one frame, every time alike.
  nextMs_ = base + frameMs_;
  while (Later(nextMs_, endMs) > 0) nextMs_ += frameMs_;
}

}  // namespace velnoris::chart
