// Ticks of a capture whose 128 series grow from empty to a million points each (ChartMaxPoints
// 1,000,000), then a few ticks at the bound, where each tick trims one point and appends one.
// What counts is the slowest tick: a series that reorganises its storage stalls the capture.
// Reported: the worst tick in elapsed time and in the thread's processor time (page faults
// included, time the thread spent preempted by other programs left out), the number of ticks
// above 1 ms, the mean tick, and the resident memory gained per stored point (24 is the size of
// a point), and the page faults of the capture thread: in the worst tick and in the tick that
// had the most. On a virtual machine the first touch of fresh memory stalls now and then
// whatever the layout; BM_FreshMemoryWorstTick writes the same bytes at the same pace into
// plain memory, without any series, and shows what the worst tick would be if the series
// touched fresh memory in the tick (their blocks come backed from a reserve instead).
// BM_QuietWorstTick runs a tick of the same length that touches no fresh memory at all: what
// the machine itself adds to a tick now and then (preemption, the host). Run each in a process
// of its own (--benchmark_filter): memory the first one gave back is already backed when the
// second one takes it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <vector>

#include "series/chart_series.h"
#include "engine/core.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "engine/series_plotting.h"

namespace {

using velnoris::Core;
using velnoris::test_support::FakeClock;
using velnoris::test_support::FakePlatform;

constexpr int kBound = 1000000;
constexpr int kTicksAtTheBound = 2000;

double ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

long ThreadPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Resident bytes of the process: everything the series hold, from the allocator or not.
std::size_t ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long size = 0, resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

void BM_SeriesGrowthWorstTick(benchmark::State& state) {
  for (auto _ : state) {
    const std::size_t residentBefore = ResidentBytes();
    FakePlatform platform;
    FakeClock clock{45000.0};
    clock.nowStepDays = 0.001 / 86400.0;  // 1 ms per tick
    auto core = std::make_unique<Core>(platform, clock, '.');
    core->host.ActivePlugin.AnalogCapacity = 64;
    core->host.ActivePlugin.DigitalCapacity = 64;
    core->settings.ChartMaxPoints = kBound;
    for (int c = 0; c < velnoris::kChannelCount; ++c) {
      auto& input = core->channels.Inputs[static_cast<std::size_t>(c)];
      input.InputEnabled = 1;
      input.ActualValue = 0.5;
      input.ActualState = static_cast<uint8_t>(c & 1);
    }
    using Clock = std::chrono::steady_clock;
    double worstNs = 0.0, worstCpuNs = 0.0, totalNs = 0.0;
    int worstTick = -1, slowTicks = 0;
    long worstTickFaults = 0, mostFaults = 0;
    const int ticks = kBound + 1 + kTicksAtTheBound;
    for (int tick = 0; tick < ticks; ++tick) {
      const long faultsBefore = ThreadPageFaults();
      const double cpuStart = ThreadCpuNs();
      const auto start = Clock::now();
      velnoris::PlotInputs(*core);
      const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
      worstCpuNs = std::max(worstCpuNs, ThreadCpuNs() - cpuStart);
      const long faults = ThreadPageFaults() - faultsBefore;
      mostFaults = std::max(mostFaults, faults);
      totalNs += ns;
      if (ns > 1e6) ++slowTicks;
      if (ns > worstNs) {
        worstNs = ns;
        worstTick = tick;
        worstTickFaults = faults;
      }
    }
    benchmark::DoNotOptimize(core->series[0].Point(0));
    const double points = static_cast<double>(core->series[0].Count()) * velnoris::kChannelCount;
    state.SetIterationTime(worstNs / 1e9);
    state.counters["worst_tick_ms"] = worstNs / 1e6;
    state.counters["worst_at_tick"] = worstTick;
    state.counters["worst_tick_cpu_ms"] = worstCpuNs / 1e6;
    state.counters["ticks_over_1ms"] = slowTicks;
    state.counters["worst_tick_faults"] = static_cast<double>(worstTickFaults);
    state.counters["most_faults_in_a_tick"] = static_cast<double>(mostFaults);
    state.counters["mean_tick_us"] = totalNs / ticks / 1e3;
    state.counters["resident_bytes_per_point"] =
        static_cast<double>(ResidentBytes() - residentBefore) / points;
  }
}
BENCHMARK(BM_SeriesGrowthWorstTick)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FreshMemoryWorstTick(benchmark::State& state) {
  constexpr std::size_t kPointBytes = 24;
  constexpr std::size_t kRegionBytes = std::size_t{1} << 22;  // taken 4 MiB at a time
  for (auto _ : state) {
    std::vector<std::unique_ptr<unsigned char[]>> regions;
    std::size_t used = kRegionBytes;
    double worstNs = 0.0;
    const int ticks = kBound + 1 + kTicksAtTheBound;
    for (int tick = 0; tick < ticks; ++tick) {
      const auto start = std::chrono::steady_clock::now();
      for (int series = 0; series < velnoris::kChannelCount; ++series) {
        if (used + kPointBytes > kRegionBytes) {
          regions.emplace_back(new unsigned char[kRegionBytes]);  // left untouched
          used = 0;
        }
        regions.back()[used] = static_cast<unsigned char>(tick);
        used += kPointBytes;
      }
      const auto end = std::chrono::steady_clock::now();
      const double ns = std::chrono::duration<double, std::nano>(end - start).count();
      worstNs = std::max(worstNs, ns);
    }
    benchmark::DoNotOptimize(regions.back()[0]);
    state.SetIterationTime(worstNs / 1e9);
    state.counters["worst_tick_ms"] = worstNs / 1e6;
  }
}
BENCHMARK(BM_FreshMemoryWorstTick)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_QuietWorstTick(benchmark::State& state) {
  constexpr std::size_t kPointBytes = 24;
  constexpr std::size_t kBytes = std::size_t{1} << 20;  // backed before the first tick
  for (auto _ : state) {
    std::vector<unsigned char> memory(kBytes, 1);
    std::size_t used = 0;
    double worstNs = 0.0;
    const int ticks = kBound + 1 + kTicksAtTheBound;
    for (int tick = 0; tick < ticks; ++tick) {
      const auto start = std::chrono::steady_clock::now();
      for (int series = 0; series < velnoris::kChannelCount; ++series) {
        memory[used] = static_cast<unsigned char>(tick);
        used = (used + kPointBytes * 97) % kBytes;
      }
      const auto end = std::chrono::steady_clock::now();
      worstNs = std::max(worstNs, std::chrono::duration<double, std::nano>(end - start).count());
    }
    benchmark::DoNotOptimize(memory.data());
    state.SetIterationTime(worstNs / 1e9);
    state.counters["worst_tick_ms"] = worstNs / 1e6;
  }
}
BENCHMARK(BM_QuietWorstTick)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
