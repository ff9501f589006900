// The capture loop's wait through the Qt platform services, on an idle offscreen application:
// the share of a core it takes while it waits out intervals of 10 and 100 ms, and the delay
// between an event posted by another thread and the end of the wait it wakes.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <chrono>
#include <thread>

#include "ui/platform/qt_platform_services.h"

namespace {

double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

velnoris::QtPlatformServices& Services() {
  static velnoris::QtPlatformServices services;
  return services;
}

// One interval as the capture loop waits it: again after an early return until it is over.
void WaitInterval(velnoris::QtPlatformServices& services, qint64 intervalMs) {
  QElapsedTimer clock;
  clock.start();
  for (qint64 elapsed = 0; elapsed <= intervalMs; elapsed = clock.elapsed()) {
    services.WaitForEvents(static_cast<uint32_t>(intervalMs - elapsed + 1));
  }
}

void BM_WaitCaptureInterval(benchmark::State& state) {
  const qint64 interval = state.range(0);
  auto& services = Services();
  const double cpu0 = ProcessCpuMs();
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state) WaitInterval(services, interval);
  const double cpu = ProcessCpuMs() - cpu0;
  state.counters["cpu_share_percent"] = 100.0 * cpu / static_cast<double>(wall.elapsed());
}
BENCHMARK(BM_WaitCaptureInterval)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(30);

void BM_WakeOnEventFromAnotherThread(benchmark::State& state) {
  auto& services = Services();
  QObject target;
  for (auto _ : state) {
    std::atomic<bool> delivered{false};
    state.PauseTiming();
    std::thread poster([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      QMetaObject::invokeMethod(&target, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.ResumeTiming();
    // About 1 ms of the measured time is the poster's remaining sleep.
    for (int i = 0; i < 100 && !delivered; ++i) services.WaitForEvents(1000);
    state.PauseTiming();
    poster.join();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WakeOnEventFromAnotherThread)->Unit(benchmark::kMicrosecond)->UseRealTime()
    ->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
