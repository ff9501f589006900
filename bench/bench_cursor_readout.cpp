// What the cursor readout costs each time the mouse moves over the plot (or the chart moves
// under it): the values of all 128 shown inputs at one time, looked up in series of a long
// opened file, and the panel's text.
#include <benchmark/benchmark.h>

#include "engine/core.h"
#include "engine/cursor_readout.h"
#include "engine/data_files.h"
#include "engine/series_plotting.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"

namespace {

using velnoris::Core;

void BM_ReadoutOf128Inputs(benchmark::State& state) {
  velnoris::test_support::FakePlatform platform;
  velnoris::test_support::FakeClock clock{45000.0};
  Core core{platform, clock, '.'};
  core.host.ActivePlugin.AnalogCapacity = 64;
  core.host.ActivePlugin.DigitalCapacity = 64;
  for (auto& input : core.channels.Inputs) input.InputEnabled = 1;
  velnoris::ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  const auto points = static_cast<int>(state.range(0));
  for (int c = 0; c < velnoris::series::kSeriesCount; ++c)
    for (int i = 0; i < points; ++i) core.series[c].Add(45000.0 + i / 86400.0, 128 - c + 0.5, 0);
  const std::vector<velnoris::ShownInput> inputs = velnoris::ShownInputsOf(core.series, core.channels);
  double t = 45000.0;
  for (auto _ : state) {
    t = t > 45000.0 + points / 86400.0 ? 45000.0 : t + 7.3 / 86400.0;  // moving over the plot
    const velnoris::CursorReadout r = velnoris::ReadCursor(core.series, inputs, t, 64.2);
    benchmark::DoNotOptimize(velnoris::ReadoutText(r, '.'));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadoutOf128Inputs)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
