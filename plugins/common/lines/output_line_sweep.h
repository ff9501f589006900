#pragma once
// The output-line test that Parlin, Serlin and Miravel run for checking their wiring with a meter
// or an oscilloscope: every output line is raised alone for a moment, between an all-low first
// and last step, and the lines are given back their states afterwards.
#include <cstdint>

#include "plugins/common/abi/plugin_support.h"

namespace hwl {

// Time each step of a line test holds its lines.
constexpr uint32_t kLineTestStepMs = 100;

// lines: the plug-in's output-line states (module state), restored before returning.
// stepLines(s): the states of step s (0 .. steps - 1). write(lines): puts states on the port,
// false when a port fault interrupted it. Every step is run even after a failed write, so the
// timing a technician watches stays the same; the result is true only when no write failed.
template <class Lines, class StepLines, class Write>
bool RunLineTest(Lines& lines, int steps, StepLines stepLines, Write write) {
  const Lines saved = lines;
  bool ok = true;
  for (int s = 0; s < steps; ++s) {
    lines = stepLines(s);
    if (!write(lines)) ok = false;
    WaitMoreThan(TickMs(), kLineTestStepMs);
  }
  lines = saved;
  if (!write(lines)) ok = false;
  return ok;
}

}  // namespace hwl
