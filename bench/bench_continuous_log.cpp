// The continuous log's writer over a day: 24 hours of a capture at one tick a second with all
// 128 inputs shown (86,400 ticks, 11 million data lines, 24 hourly files, about 400 MB), pushed
// as fast as the writer takes them. The time is that of the writer's thread: it must stay far
// below the day it logs, and the files must hold every line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log_writer.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

void BM_LogADayAt128Inputs(benchmark::State& state) {
  const test_support::TempFolder temp("velnoris_bench");
  const std::string& folder = temp.Path();
  std::vector<ShownInput> inputs;
  for (int n = 0; n < 128; ++n) inputs.push_back({n, 255, "Entr\xE9" "e_" + std::to_string(n), 0});
  constexpr int kTicks = 86400;
  uint64_t bytes = 0;
  for (auto _ : state) {
    LogWriter log;
    LogOptions options;
    options.folder = folder;
    options.roll = LogRoll::Hour;
    log.Start(options);
    log.NewFile(inputs);
    double values[128];
    for (int i = 0; i < kTicks; ++i) {
      for (int n = 0; n < 128; ++n) values[n] = n < 64 ? (i * 7919 + n) % 10000 / 1000.0 : (i / 50 + n) % 2 ? 0.9 : 0.01;
      // A tick refused by a full queue would be a gap (and a new file): let the writer catch up.
      if (i % (LogWriter::kQueueTicks / 2) == 0) log.WaitWritten();
      if (!log.Push(45356.0 + (i + 0.5) / 86400.0, values, 128)) state.SkipWithError("a tick was dropped");
    }
    log.Stop();
    state.PauseTiming();
    bytes = 0;
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      bytes += std::filesystem::file_size(e.path());
      ++files;
    }
    if (files != 24) {
      state.SkipWithError(("not one file an hour: " + std::to_string(files)).c_str());
      break;
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTicks * 128);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.counters["bytes_per_sample"] = static_cast<double>(bytes) / (kTicks * 128.0);
}
BENCHMARK(BM_LogADayAt128Inputs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace velnoris

BENCHMARK_MAIN();
