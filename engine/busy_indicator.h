#pragma once
// The wait cursor and the progress window of a long operation in the user-interface thread:
// the cursor from construction, the progress window as the steps report it (once the operation
// has lasted `showAfterMs`, so a short one does not flash a window), both gone again however
// the operation ends.
#include <cstdint>
#include <string>

#include "common/clock.h"
#include "common/platform_services.h"

namespace velnoris {

class BusyIndicator {
 public:
  BusyIndicator(PlatformServices& platform, const Clock& clock, uint32_t showAfterMs = 0)
      : platform_(platform), clock_(clock), start_(clock.TickMs()), showAfterMs_(showAfterMs) {
    platform_.SetWaitCursor(true);
  }
  ~BusyIndicator() {
    if (cancellable_) platform_.SetProgressCancellable(false);
    if (shown_) platform_.HideProgress();
    platform_.SetWaitCursor(false);
  }
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

  // Offers "Annuler" in the progress window (or takes the offer back).
  void SetCancellable(bool on) {
    cancellable_ = on;
    platform_.SetProgressCancellable(on);
  }
  bool CancelRequested() { return cancellable_ && platform_.ProgressCancelRequested(); }

  void Progress(const std::string& caption, int percent) {
    if (!shown_ && static_cast<uint32_t>(clock_.TickMs() - start_) < showAfterMs_) return;
    shown_ = true;
    platform_.ShowProgress(caption, percent);
  }

 private:
  PlatformServices& platform_;
  const Clock& clock_;
  uint32_t start_;
  uint32_t showAfterMs_;
  bool shown_ = false;
  bool cancellable_ = false;
};

}  // namespace velnoris
