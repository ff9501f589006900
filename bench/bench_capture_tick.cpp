// One capture tick without drawing: ReadInputs through the real _Simulation.hwl and the host,
// PlotInputs, EvaluateAlarms, StepRecordWindow and CheckAutoRecord, with all 128 inputs shown.
// Goal: under 3 us.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <string>

#include "series/chart_series.h"
#include "common/clock.h"
#include "common/platform_services.h"
#include "engine/alarm_detection.h"
#include "engine/auto_record.h"
#include "engine/capture_loop.h"
#include "engine/continuous_log.h"
#include "engine/core.h"
#include "host/plugin_registry.h"
#include "engine/series_plotting.h"
#include "engine/plugin_activation.h"
#include "engine/publishing.h"
#include "engine/outbox_sink.h"
#include "tests/support/silent_platform.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

using SilentPlatform = test_support::SilentPlatform;

// A capture in progress on the simulation plug-in, with a records folder of its own.
struct CaptureBench {
  // First, so that it goes last: records still being written when the core ends land in it.
  test_support::TempFolder folder{"velnoris_bench"};
  SilentPlatform platform;
  SystemClock clock;
  Core core{platform, clock, '.'};
  const std::string records = folder.Path();

  explicit CaptureBench(bool recordsFallDue) {
    core.paths.ProgramDir = VELNORIS_BIN_DIR "/";
    core.paths.RecordsDir = records;
    ActivatePlugin(core, "_Simulation.hwl");
    for (int c = 0; c < kChannelCount; ++c) {
      TInput& input = core.channels.Inputs[static_cast<std::size_t>(c)];
      input.InputEnabled = 1;
      input.StartAlarmEnabled = 1;
      if (!recordsFallDue) {
        // Every analog value nominal, digital inputs left out of detection: no change ever
        // opens a window, so no record file is written; the pass over the table still runs.
        input.MinLimit = -std::numeric_limits<double>::max();
        input.MaxLimit = std::numeric_limits<double>::max();
        if (c >= kFirstDigitalChannel) input.StartAlarmEnabled = 0;
      }
    }
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
    core.capture.CaptureRunning = true;
    // Fill the series to their steady length (a + 1 points) before measuring.
    for (int i = 0; i < 200; ++i) Tick();
  }
  void Tick() {
    ReadInputs(core);
    PlotInputs(core);
    EvaluateAlarms(core);
    StepRecordWindow(core.statusPanels, core.capture);
    CheckAutoRecord(core);
  }
};

void BM_CaptureTick(benchmark::State& state) {
  CaptureBench bench(false);
  if (!bench.core.host.ActivePlugin.Loaded) {
    state.SkipWithError("_Simulation.hwl could not be activated");
    return;
  }
  for (auto _ : state) bench.Tick();
  if (bench.core.series[0].Count() != 101) state.SkipWithError("series not at their steady length");
}
BENCHMARK(BM_CaptureTick);

// The same tick with the continuous log on: what the log adds to a tick is the copy of the 128
// values into the writer's queue (the writing itself is on the writer's thread). The writer is
// let catch up outside the measurement, so that no tick is dropped for a full queue. Goal: a
// few microseconds more than BM_CaptureTick.
void BM_CaptureTickLogging(benchmark::State& state) {
  CaptureBench bench(false);
  if (!bench.core.host.ActivePlugin.Loaded) {
    state.SkipWithError("_Simulation.hwl could not be activated");
    return;
  }
  bench.core.settings.LogContinuous = true;
  bench.core.settings.LogFolder = bench.records + "Logs/";
  BeginContinuousLog(bench.core.continuousLog, bench.core.settings, bench.core.paths,
                     bench.core.decimalSeparator);
  auto tick = [&bench] {
    ReadInputs(bench.core);
    PlotInputs(bench.core);
    LogTick(bench.core);
    EvaluateAlarms(bench.core);
    StepRecordWindow(bench.core.statusPanels, bench.core.capture);
    CheckAutoRecord(bench.core);
  };
  int64_t n = 0;
  for (auto _ : state) {
    tick();
    if (++n % 2048 == 0) {
      state.PauseTiming();
      bench.core.continuousLog.writer.WaitWritten();
      state.ResumeTiming();
    }
  }
  EndContinuousLog(bench.core);
  if (bench.core.continuousLog.writer.Files().empty()) state.SkipWithError("no log file was written");
}
BENCHMARK(BM_CaptureTickLogging)->Iterations(40000);

// Takes every message and keeps nothing: the tick's cost without any transport.
class DiscardingSink final : public MessageSink {
 public:
  bool Post(publish::Message&&) override {
    posted.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  void Stop(publish::Message&&) override {}
  publish::OutboxStats Stats() const override { return {}; }
  void SetStatusOnConnect(publish::Message) override {}
  std::string Problem(uint64_t* sequence) const override {
    *sequence = 0;
    return {};
  }
  std::atomic<uint64_t> posted{0};
};

// The tick with publishing on, every tick's 128 values published: what publishing adds to a
// tick is the look at the shown inputs and the copy of their values into the sample queue (the
// JSON is made on the queue's thread). The queue is let catch up outside the measurement, so
// that no tick is dropped for a full queue. Goal: a few microseconds more than BM_CaptureTick.
void PublishingTicks(benchmark::State& state, CaptureBench& bench) {
  bench.core.settings.PublishSampleEvery = 1;
  BeginPublishingCapture(bench.core);
  auto tick = [&bench] {
    ReadInputs(bench.core);
    PlotInputs(bench.core);
    PublishTick(bench.core);
    EvaluateAlarms(bench.core);
    CheckAutoRecord(bench.core);
  };
  int64_t n = 0;
  for (auto _ : state) {
    tick();
    if (++n % 16 == 0) {
      state.PauseTiming();
      bench.core.publishing.samples.WaitPosted();
      state.ResumeTiming();
    }
  }
  if (bench.core.publishing.samples.Dropped() != 0) state.SkipWithError("ticks were dropped");
}

void BM_CaptureTickPublishing(benchmark::State& state) {
  CaptureBench bench(false);
  if (!bench.core.host.ActivePlugin.Loaded) {
    state.SkipWithError("_Simulation.hwl could not be activated");
    return;
  }
  bench.core.settings.PublishTopic = "bench/station";
  auto sink = std::make_unique<DiscardingSink>();
  DiscardingSink* discarding = sink.get();
  StartPublishingTo(bench.core, std::move(sink));
  PublishingTicks(state, bench);
  if (discarding->posted.load() < static_cast<uint64_t>(state.iterations()))
    state.SkipWithError("not every tick was published");
  StopPublishing(bench.core);
}
BENCHMARK(BM_CaptureTickPublishing)->Iterations(20000);

// The same through the real outbox, its broker unreachable: the samples end in the outbox's
// count of dropped ones, the tick's cost is the same hand-over.
void BM_CaptureTickPublishingToTheOutbox(benchmark::State& state) {
  CaptureBench bench(false);
  if (!bench.core.host.ActivePlugin.Loaded) {
    state.SkipWithError("_Simulation.hwl could not be activated");
    return;
  }
  bench.core.settings.PublishBroker = "mqtt://127.0.0.1:1";
  bench.core.settings.PublishTopic = "bench/station";
  publish::OutboxLimits limits;
  StartPublishingTo(bench.core, MakeOutboxSink(SessionOfSettings(bench.core.settings), limits));
  PublishingTicks(state, bench);
  StopPublishing(bench.core);
}
BENCHMARK(BM_CaptureTickPublishingToTheOutbox)->Iterations(20000);

// Publishing with alarms changing all the time and a record of 128 series every 81 ticks: each
// alarm change's JSON is made in the tick (it goes out as a durable message, in order), so this
// is the tick's cost when many inputs change state at once. Compare BM_CaptureTickWritingRecords.
void BM_CaptureTickPublishingAlarmsAndRecords(benchmark::State& state) {
  CaptureBench bench(true);
  if (!bench.core.host.ActivePlugin.Loaded) {
    state.SkipWithError("_Simulation.hwl could not be activated");
    return;
  }
  bench.core.settings.PublishTopic = "bench/station";
  StartPublishingTo(bench.core, std::make_unique<DiscardingSink>());
  PublishingTicks(state, bench);
  StopPublishing(bench.core);
}
BENCHMARK(BM_CaptureTickPublishingAlarmsAndRecords)->Iterations(20000);

// Default limits and windows: alarms change all the time and a record file of 128 series is
// written every 81 ticks, its cost spread over the ticks.
void BM_CaptureTickWritingRecords(benchmark::State& state) {
  CaptureBench bench(true);
  if (!bench.core.host.ActivePlugin.Loaded) {
    state.SkipWithError("_Simulation.hwl could not be activated");
    return;
  }
  for (auto _ : state) bench.Tick();
}
BENCHMARK(BM_CaptureTickWritingRecords);

// The tick that hands a record of 128 series of 1,001 points to the record writer: the record's
// name, the opened file and the snapshots of the series (which share the series' blocks), not
// the formatting and the write (which run on the writer's thread, waited for outside the
// measurement). Goal: under 5 ms.
void BM_TickHandingOverALargeRecord(benchmark::State& state) {
  CaptureBench bench(false);
  if (!bench.core.host.ActivePlugin.Loaded) {
    state.SkipWithError("_Simulation.hwl could not be activated");
    return;
  }
  bench.core.settings.ChartMaxPoints = 1000;
  for (int i = 0; i < 1000; ++i) bench.Tick();
  auto& record = bench.core.capture.AutoRecordToDisk;
  for (auto _ : state) {
    record.Active = 1;
    record.Count = 1000;  // the window is complete: this tick writes it
    bench.Tick();
    state.PauseTiming();
    FinishRecordWrites(bench.core);
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(bench.records)) std::filesystem::remove(e, ignored);
    state.ResumeTiming();
  }
  if (bench.core.series[0].Count() != 1001) state.SkipWithError("series not at 1,001 points");
}
BENCHMARK(BM_TickHandingOverALargeRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velnoris

BENCHMARK_MAIN();
