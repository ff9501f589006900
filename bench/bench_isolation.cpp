// The cost of running plug-ins in helper processes, against the same work in process:
// - one ReadValues of the 128 simulated inputs, and a whole capture tick around it
//   (goal: the helper adds at most 20 us); the read again at 10 ms intervals, where the helper
//   sleeps between reads;
// - the start-up scan of the five plug-ins of the program folder (goal: under 50 ms);
// - the processor share of a capture at 10 ms over 3 s, the helper's included (goal: < 2 %).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <array>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "series/chart_series.h"
#include "common/clock.h"
#include "common/platform_services.h"
#include "engine/alarm_detection.h"
#include "engine/auto_record.h"
#include "engine/capture_loop.h"
#include "engine/core.h"
#include "host/helper_link/isolated_library.h"
#include "host/plugin_isolation.h"
#include "host/plugin_registry.h"
#include "engine/series_plotting.h"
#include "engine/plugin_activation.h"
#include "tests/support/silent_platform.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

const std::string kBinDir = VELNORIS_BIN_DIR "/";

using SilentPlatform = test_support::SilentPlatform;

// The mode of the libraries opened while it lives; the hardware plug-ins on emulated ports.
class Mode {
 public:
  explicit Mode(bool isolated) {
    IsolationOptions options;
    options.helperProgram = kBinDir + "velnoris-hwl-host";
    SetIsolationOptions(options);
    SetPluginIsolation(isolated);
    std::ofstream(folder_.PathOf("ports.ini")) << "[Ports]\nBackend=emulator\n";
    setenv("VELNORIS_PORTS_FILE", folder_.PathOf("ports.ini").c_str(), 1);
  }
  ~Mode() {
    SetPluginIsolation(false);
    unsetenv("VELNORIS_PORTS_FILE");
  }
  const std::string& Folder() const { return folder_.Path(); }

 private:
  test_support::TempFolder folder_{"velnoris_bench"};
};

// A capture in progress on the simulation plug-in: all 128 inputs shown, no alarm, no record.
struct Capture {
  SilentPlatform platform;
  SystemClock clock;
  Core core{platform, clock, '.'};

  explicit Capture(const std::string& records) {
    core.paths.ProgramDir = kBinDir;
    core.paths.RecordsDir = records;
    ActivatePlugin(core, "_Simulation.hwl");
    for (int c = 0; c < kChannelCount; ++c) {
      TInput& input = core.channels.Inputs[static_cast<std::size_t>(c)];
      input.InputEnabled = 1;
      input.StartAlarmEnabled = c < kFirstDigitalChannel ? 1 : 0;
      input.MinLimit = -std::numeric_limits<double>::max();
      input.MaxLimit = std::numeric_limits<double>::max();
    }
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
    core.capture.CaptureRunning = true;
    for (int i = 0; i < 200; ++i) Tick();
  }
  ~Capture() { UnloadPlugin(core.host, core, true); }
  void Tick() {
    ReadInputs(core);
    PlotInputs(core);
    EvaluateAlarms(core);
    StepRecordWindow(core.statusPanels, core.capture);
    CheckAutoRecord(core);
  }
};

// The simulation plug-in, or nothing with the benchmark marked as failed.
std::shared_ptr<PluginLibrary> OpenSimulation(benchmark::State& state) {
  std::string why;
  auto library = OpenPluginLibrary(kBinDir + "_Simulation.hwl", &why);
  if (!library || !library->LookUp(HwlEntry::ReadValues)) {
    state.SkipWithError(("_Simulation.hwl: " + why).c_str());
    return nullptr;
  }
  return library;
}

void BM_ReadValues128(benchmark::State& state) {
  Mode mode(state.range(0) != 0);
  auto library = OpenSimulation(state);
  if (!library) return;
  std::array<double, 64> analog{};
  std::array<hwl_flag, 64> digital{};
  hwl_flag ok = 0;
  for (auto _ : state) {
    library->ReadValues(analog.data(), 63, digital.data(), 63, &ok);
    benchmark::DoNotOptimize(analog);
  }
  library->Close();
}
BENCHMARK(BM_ReadValues128)->ArgName("isolated")->Arg(0)->Arg(1);

// The same read 10 ms after the last one, as in a capture at 10 ms: the helper sleeps between
// reads, so its wake-up is part of each (the pause is not timed).
void BM_ReadValues128Every10ms(benchmark::State& state) {
  Mode mode(state.range(0) != 0);
  auto library = OpenSimulation(state);
  if (!library) return;
  library->SetCaptureInterval(10);
  std::array<double, 64> analog{};
  std::array<hwl_flag, 64> digital{};
  hwl_flag ok = 0;
  for (auto _ : state) {
    state.PauseTiming();
    timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
    state.ResumeTiming();
    library->ReadValues(analog.data(), 63, digital.data(), 63, &ok);
    benchmark::DoNotOptimize(analog);
  }
  library->Close();
}
BENCHMARK(BM_ReadValues128Every10ms)->ArgName("isolated")->Arg(0)->Arg(1)->Iterations(300)->UseRealTime();

void BM_CaptureTick(benchmark::State& state) {
  Mode mode(state.range(0) != 0);
  Capture capture(mode.Folder());
  if (!capture.core.host.ActivePlugin.Loaded) {
    state.SkipWithError("_Simulation.hwl could not be activated");
    return;
  }
  for (auto _ : state) capture.Tick();
  if (capture.core.series[0].Count() != 101) state.SkipWithError("the capture stopped");
}
BENCHMARK(BM_CaptureTick)->ArgName("isolated")->Arg(0)->Arg(1);

// The start-up scan: every .hwl of the program folder loaded, described and released.
void BM_StartupScan(benchmark::State& state) {
  Mode mode(state.range(0) != 0);
  SilentPlatform platform;
  SystemClock clock;
  Core core{platform, clock, '.'};
  core.paths.ProgramDir = kBinDir;
  for (auto _ : state) ScanPlugins(core.host, core);
  if (core.host.PluginList.size() != 5) state.SkipWithError("the five plug-ins were not all listed");
}
BENCHMARK(BM_StartupScan)->ArgName("isolated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }
double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}
double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Processor time a process has run, from /proc/<pid>/schedstat (nanoseconds); 0 without one.
double RunSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

// 3 s of capture at 10 ms: the processor time of this process and of the plug-in's helper
// over 300 ticks, each tick followed by a sleep to the next 10 ms.
void BM_CaptureProcessorShare10ms(benchmark::State& state) {
  Mode mode(state.range(0) != 0);
  Capture capture(mode.Folder());
  auto* isolated = dynamic_cast<IsolatedPluginLibrary*>(capture.core.host.ActivePlugin.Handle.get());
  const pid_t helperPid = isolated ? isolated->HelperPid() : 0;
  if (isolated) isolated->SetCaptureInterval(10);  // as the capture loop does
  double host = 0, helper = 0, elapsed = 0;
  for (auto _ : state) {
    const double host0 = CpuSeconds(RUSAGE_SELF);
    const double helper0 = helperPid ? RunSeconds(helperPid) : 0;
    const double start = MonotonicSeconds();
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int tick = 0; tick < 300; ++tick) {
      capture.Tick();
      next.tv_nsec += 10'000'000;
      if (next.tv_nsec >= 1'000'000'000) {
        next.tv_nsec -= 1'000'000'000;
        ++next.tv_sec;
      }
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    elapsed += MonotonicSeconds() - start;
    host += CpuSeconds(RUSAGE_SELF) - host0;
    if (helperPid) helper += RunSeconds(helperPid) - helper0;
  }
  if (capture.core.series[0].Count() != 101) state.SkipWithError("the capture stopped");
  state.counters["host_%"] = 100.0 * host / elapsed;
  state.counters["helper_%"] = 100.0 * helper / elapsed;
  state.counters["total_%"] = 100.0 * (host + helper) / elapsed;
}
BENCHMARK(BM_CaptureProcessorShare10ms)->ArgName("isolated")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velnoris

BENCHMARK_MAIN();
