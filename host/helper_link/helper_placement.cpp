#include "host/helper_link/helper_placement.h"

#include <sched.h>

namespace velnoris::isolation {

void HelperPlacement::FollowCaller() {
  if (refused_) return;
  const int processor = sched_getcpu();  // read from the restartable-sequence area, no system call
  if (processor < 0 || processor == processor_) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  // Refused (a processor set the helper may not use, a system without the call): the helper
  // stays where the system puts it, as before.
  if (sched_setaffinity(helper_, sizeof one, &one) != 0) {
    refused_ = true;
    processor_ = -1;
    return;
  }
  processor_ = processor;
}

}  // namespace velnoris::isolation
