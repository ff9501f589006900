// The cost of one guarded call around a function that does nothing: what the crash guard adds
// to every plug-in call, ReadValues of each capture tick included.
#include <benchmark/benchmark.h>

#include "host/crash_guard.h"

namespace {

void Nothing(void* counter) { ++*static_cast<int*>(counter); }

void BM_GuardedEmptyCall(benchmark::State& state) {
  int counter = 0;
  for (auto _ : state) {
    const velnoris::GuardOutcome outcome = velnoris::RunGuarded(Nothing, &counter);
    benchmark::DoNotOptimize(outcome.signal);
  }
  if (counter != static_cast<int>(state.iterations())) state.SkipWithError("body not run");
}
BENCHMARK(BM_GuardedEmptyCall);

}  // namespace

BENCHMARK_MAIN();
