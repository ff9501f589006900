// Data-file writing and reading at the scale of a long capture: 128 shown series of 10,000
// points each (1.28 million data lines, about 45 MB), in a temporary folder. The per-value
// benchmarks compare the general fixed form with the data files' own.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "chart/chart_series.h"
#include "common/number_format.h"
#include "engine/core.h"
#include "files/data_file.h"
#include "common/number_format.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "engine/series_plotting.h"
#include "engine/data_files.h"

namespace velnoris {
namespace {

// Times whole data files being written, read and merged, then the formatting and parsing of single
// lines. FillCore gives every core the same points, so the write benchmark, the files the read
// benchmarks load and the chart they merge into agree on point counts. The two read benchmarks
// write their file from a source core that is gone before timing starts, and report an error if a
// point count afterwards is wrong.
constexpr int kPointsPerSeries = 10000;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/velnoris_bench_XXXXXX";
    // mkdtemp replaces the X's in place, hence the writable data(). On failure path_ stays empty,
    // which the destructor takes as nothing to remove.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// All 128 inputs shown, each with kPointsPerSeries points one second apart, in their lanes.
void FillCore(Core& core) {
  core.host.ActivePlugin.AnalogCapacity = 64;
  core.host.ActivePlugin.DigitalCapacity = 64;
  for (int n = 0; n < kChannelCount; ++n) {
    TInput& input = core.channels.Inputs[static_cast<std::size_t>(n)];
    input.InputEnabled = 1;
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the e
    // would join \xE9 and overflow a char.
    input.Caption = "Entr\xE9" "e_" + std::to_string(n);
    input.LineColor = 255;
    core.series[n].Visible = true;
  }
  for (int i = 0; i < kPointsPerSeries; ++i) {
    const double time = 45000.5 + i / 86400.0;
    // Lanes run against the channel numbers: the highest channel gets lane 1 and channel 0 the
    // last.
    for (int n = kChannelCount - 1, lane = 1; n >= 0; --n, ++lane) {
      // 7919 shares no factor with 10000, so the analog values take each of 0.000 to 9.999 once,
      // in scattered order: i = 1 gives 7.919, i = 2 gives 5.838. Digital channels hold each state
      // for 50 points.
      if (n < kFirstDigitalChannel) PlotAnalogPoint(core, n, lane, (i * 7919 % 10000) / 1000.0, time);
      else PlotDigitalPoint(core, n, lane, static_cast<uint8_t>(i / 50 % 2), time);
    }
  }
}

void BM_WriteDataFile(benchmark::State& state) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  Core core(platform, clock, ',');
  FillCore(core);
  TempFolder folder;
  const std::string path = folder.Path() + "/bench.dat";
  for (auto _ : state) WriteDataFile(core, path);
  state.SetItemsProcessed(state.iterations() * kChannelCount * kPointsPerSeries);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDataFile(benchmark::State& state) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  TempFolder folder;
  const std::string path = folder.Path() + "/bench.dat";
  {
    Core source(platform, clock, ',');
    FillCore(source);
    WriteDataFile(source, path);
  }
  Core core(platform, clock, ',');
  core.host.ActivePlugin.AnalogCapacity = 64;
  core.host.ActivePlugin.DigitalCapacity = 64;
  // With true the points read must take the place of those shown: the count check below holds
  // after several passes only if they do not add up.
  for (auto _ : state) ReadDataFile(core, path, true);
  if (core.series[0].Count() != kPointsPerSeries) state.SkipWithError("points lost on reading");
  state.SetItemsProcessed(state.iterations() * kChannelCount * kPointsPerSeries);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Insert of a file whose points all fall before the ones shown (yesterday's file merged into
// today's chart): every point lands in front of the series' old points.
void BM_InsertEarlierDataFile(benchmark::State& state) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  TempFolder folder;
  const std::string path = folder.Path() + "/bench.dat";
  {
    Core source(platform, clock, ',');
    FillCore(source);
    WriteDataFile(source, path);
  }
  std::unique_ptr<Core> core;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass needs a fresh core, since an insert leaves 20,000 points per series and the next
    // would start from those.
    core = std::make_unique<Core>(platform, clock, ',');
    FillCore(*core);
    for (int n = 0; n < kChannelCount; ++n) {  // the shown points, one day later
      Series& s = core->series[n];
      const std::size_t count = s.Count();
      // count is fixed beforehand because s grows while it is copied: 10,000 points become 20,000,
      // then the unshifted first half is deleted. The rest starts at 45001.5, after the file's
      // last point at about 45000.6157.
      for (std::size_t i = 0; i < count; ++i) s.Add(s.Point(i).x + 1.0, s.Point(i).y, 255);
      while (s.Count() > count) s.DeleteFirst();
    }
    state.ResumeTiming();
    ReadDataFile(*core, path, false);
  }
  if (core->series[0].Count() != 2 * kPointsPerSeries) state.SkipWithError("points lost on inserting");
  state.SetItemsProcessed(state.iterations() * kChannelCount * kPointsPerSeries);
}
BENCHMARK(BM_InsertEarlierDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// One time field and one value field, as every data line holds.
void BM_FormatFixed18General(benchmark::State& state) {
  double t = 45000.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatFixed18(t, 15, ','));
    benchmark::DoNotOptimize(FormatFixed18(t - 45000.0, 3, ','));
    t += 1.0 / 86400.0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatFixed18General);

void BM_FormatFixed18Into(benchmark::State& state) {
  double t = 45000.5;
  char buf[kFixedFormCapacity];
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatFixed18Into(buf, t, 15, ','));
    benchmark::DoNotOptimize(FormatFixed18Into(buf, t - 45000.0, 3, ','));
    // Nothing here reads buf, so the clobber makes the compiler count memory as read and keep the
    // stores.
    benchmark::ClobberMemory();
    t += 1.0 / 86400.0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatFixed18Into);

void BM_ParseDataLine(benchmark::State& state) {
  // The time is 45000.5 plus one second (1/86400 is about 0.0000115741), with 15 decimals as in
  // the formatting benchmarks.
  const std::string line = "64;45000,500011574076800;0,900;";
  DataLine out;
  for (auto _ : state) benchmark::DoNotOptimize(ParseDataLine(line, ',', out));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseDataLine);

}  // namespace
}  // namespace velnoris

BENCHMARK_MAIN();
