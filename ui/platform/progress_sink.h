#pragma once
// What the platform services ask of the progress window.
#include <QString>

namespace velnoris {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Shows the window (or updates it) with a caption and the share done, 0 to 100.
  virtual void Show(const QString& caption, int percent) = 0;
  virtual void Hide() = 0;
  // The window's "Annuler", offered while an operation can be cancelled.
  virtual void SetCancellable(bool /*on*/) {}
  virtual bool CancelRequested() { return false; }
};

}  // namespace velnoris
