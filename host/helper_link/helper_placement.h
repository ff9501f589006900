#pragma once
// Keeps a helper on the processor of the thread that calls it, for calls spaced in time (the
// reads of a capture). A helper asleep on a processor of its own costs an interprocessor wake-up
// at every request and another at every reply, twice the processor time of the read itself on
// a virtual machine; on the caller's processor, the caller's wait hands the processor to the
// helper and its reply hands it back. The request is posted when it was, and the helper reads
// as soon as the caller waits.
#include <sys/types.h>

namespace velnoris::isolation {

class HelperPlacement {
 public:
  explicit HelperPlacement(pid_t helper) : helper_(helper) {}

  // Moves the helper to the calling thread's processor when that is not where it was put last.
  // A system call only when the caller has moved; nothing more once the system refused one.
  void FollowCaller();
  // The processor the helper was last put on; -1 before the first or once refused.
  int Processor() const { return processor_; }

 private:
  pid_t helper_;
  int processor_ = -1;
  bool refused_ = false;
};

}  // namespace velnoris::isolation
