#pragma once
// When the chart may paint: at most once per screen frame, never when nothing changed, and on
// a fixed grid of frames, so that a paint longer than a frame drops whole frames evenly (a
// 20 ms paint in 16 ms frames shows every second frame) instead of starting late and pushing
// every later paint further. Times are the tick counter's milliseconds (wrap-safe); no Qt here,
// so that a test drives it with a fake clock.
#include <cstdint>

namespace velnoris::chart {

class FramePacer {
 public:
  explicit FramePacer(uint32_t frameMs = 16) : frameMs_(frameMs == 0 ? 1 : frameMs) {}

  uint32_t FrameMs() const { return frameMs_; }
  void SetFrameMs(uint32_t ms) { frameMs_ = ms == 0 ? 1 : ms; }

  // True when a paint should start now: something changed since the last paint and the frame
  // after the last paint's has come.
  bool ShouldPaint(uint32_t nowMs, bool changed) const { return changed && MsToNextPaint(nowMs) == 0; }
  // Milliseconds from now until a paint may start (0: now).
  uint32_t MsToNextPaint(uint32_t nowMs) const;
  // A paint ran from startMs to endMs (any paint: a system exposure counts as the frame's too).
  void Painted(uint32_t startMs, uint32_t endMs);

 private:
  uint32_t frameMs_;
  bool painted_ = false;
  uint32_t nextMs_ = 0;  // the first frame boundary at which the next paint may start
};

}  // namespace velnoris::chart
