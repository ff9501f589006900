// One capture tick of the chart: all 128 inputs drawn, every series already at its bound of
// 1000 points, so each tick deletes the oldest point and appends one to every series.
#include <benchmark/benchmark.h>

#include "series/chart_series.h"
#include "engine/core.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "engine/series_plotting.h"

namespace {

using velnoris::Core;
using velnoris::test_support::FakeClock;
using velnoris::test_support::FakePlatform;

void BM_PlotInputsFullSeries(benchmark::State& state) {
  FakePlatform platform;
  FakeClock clock{45000.0};
  clock.nowStepDays = 0.1 / 86400.0;  // 100 ms per tick
  Core core{platform, clock, '.'};
  core.host.ActivePlugin.AnalogCapacity = 64;
  core.host.ActivePlugin.DigitalCapacity = 64;
  core.settings.ChartMaxPoints = 1000;
  for (int c = 0; c < velnoris::kChannelCount; ++c) {
    auto& input = core.channels.Inputs[static_cast<std::size_t>(c)];
    input.InputEnabled = 1;
    input.ActualValue = 0.5;
    input.ActualState = static_cast<uint8_t>(c & 1);
  }
  for (int i = 0; i < 1001; ++i) velnoris::PlotInputs(core);  // series at the bound
  for (auto _ : state) {
    velnoris::PlotInputs(core);
    benchmark::DoNotOptimize(core.series[0].Point(0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlotInputsFullSeries);

}  // namespace

BENCHMARK_MAIN();
