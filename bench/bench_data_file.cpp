// Data-file writing and reading at the scale of a long capture: 128 shown series of 10,000
// points each (1.28 million data lines, about 45 MB), in a temporary folder. The per-value
// benchmarks compare the general fixed form with the data files' own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>
#include <memory>
#include <string>

#include "series/chart_series.h"
#include "common/number_format.h"
#include "engine/core.h"
#include "files/data_file.h"
#include "common/number_format.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"
#include "engine/series_plotting.h"
#include "engine/data_files.h"
#include "engine/data_commands.h"

namespace velnoris {
namespace {

// Times whole data files being written, read and merged, then the formatting and parsing of single
// lines. FillCore gives every core the same points, so the write benchmark, the files the read
// benchmarks load and the chart they merge into agree on point counts. The two read benchmarks
// write their file from a source core that is gone before timing starts, and report an error if a
// point count afterwards is wrong.
constexpr int kPointsPerSeries = 10000;

using test_support::TempFolder;

// All 128 inputs shown, each with kPointsPerSeries points one second apart, in their lanes.
void FillCore(Core& core) {
  core.host.ActivePlugin.AnalogCapacity = 64;
  core.host.ActivePlugin.DigitalCapacity = 64;
  for (int n = 0; n < kChannelCount; ++n) {
    TInput& input = core.channels.Inputs[static_cast<std::size_t>(n)];
    input.InputEnabled = 1;
    input.Caption = "Entr\xE9" "e_" + std::to_string(n);
    input.LineColor = 255;
    core.series[n].Visible = true;
  }
  for (int i = 0; i < kPointsPerSeries; ++i) {
    const double time = 45000.5 + i / 86400.0;
    for (int n = kChannelCount - 1, lane = 1; n >= 0; --n, ++lane) {
      if (n < kFirstDigitalChannel) PlotAnalogPoint(core.series, core.channels, n, lane, (i * 7919 % 10000) / 1000.0, time);
      else PlotDigitalPoint(core.series, core.channels, n, lane, static_cast<uint8_t>(i / 50 % 2), time);
    }
  }
}

void BM_WriteDataFile(benchmark::State& state) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  Core core(platform, clock, ',');
  FillCore(core);
  TempFolder folder("velnoris_bench");
  const std::string path = folder.PathOf("bench.dat");
  for (auto _ : state) WriteDataFile(core, path);
  state.SetItemsProcessed(state.iterations() * kChannelCount * kPointsPerSeries);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDataFile(benchmark::State& state) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  TempFolder folder("velnoris_bench");
  const std::string path = folder.PathOf("bench.dat");
  {
    Core source(platform, clock, ',');
    FillCore(source);
    WriteDataFile(source, path);
  }
  Core core(platform, clock, ',');
  core.host.ActivePlugin.AnalogCapacity = 64;
  core.host.ActivePlugin.DigitalCapacity = 64;
  for (auto _ : state) ReadDataFile(core, path, true);
  if (core.series[0].Count() != kPointsPerSeries) state.SkipWithError("points lost on reading");
  state.SetItemsProcessed(state.iterations() * kChannelCount * kPointsPerSeries);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline the reader is measured against, on the same file: a plain stdio reader that
// takes each line with fgets, its three numbers with strtol and strtod (the comma turned into
// the C locale's point first) and keeps the points in one growing vector per channel.
void BM_ReadDataFileStdioBaseline(benchmark::State& state) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  TempFolder folder("velnoris_bench");
  const std::string path = folder.PathOf("bench.dat");
  {
    Core source(platform, clock, ',');
    FillCore(source);
    WriteDataFile(source, path);
  }
  std::size_t points = 0;
  for (auto _ : state) {
    std::vector<std::vector<series::SeriesPoint>> series(kChannelCount);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      state.SkipWithError("cannot open");
      return;
    }
    char line[256];
    points = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
      for (char* c = line; *c != '\0'; ++c)
        if (*c == ',') *c = '.';
      char* end = nullptr;
      const long channel = std::strtol(line, &end, 10);
      if (end == line || *end != ';' || channel < 0 || channel >= kChannelCount) continue;
      char* p = end + 1;
      const double time = std::strtod(p, &end);
      if (end == p || *end != ';') continue;
      p = end + 1;
      const double value = std::strtod(p, &end);
      if (end == p || *end != ';') continue;
      series[static_cast<std::size_t>(channel)].push_back({time, value, 255});
      ++points;
    }
    std::fclose(file);
    benchmark::DoNotOptimize(series.data());
  }
  if (points != static_cast<std::size_t>(kChannelCount) * kPointsPerSeries) state.SkipWithError("points lost");
  state.SetItemsProcessed(state.iterations() * kChannelCount * kPointsPerSeries);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadDataFileStdioBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader line by line (as it reads a file under 8 MiB), on the same file.
void BM_ReadDataFileLineByLine(benchmark::State& state) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  TempFolder folder("velnoris_bench");
  const std::string path = folder.PathOf("bench.dat");
  {
    Core source(platform, clock, ',');
    FillCore(source);
    WriteDataFile(source, path);
  }
  series::ChartSeries series;
  DataFileReadControl control;
  control.parallelFrom = UINT64_MAX;
  for (auto _ : state) {
    for (int n = 0; n < kChannelCount; ++n) series[n].Clear();
    DataFileInputs inputs;
    ReadSeriesDataFile(path, ',', series, inputs, nullptr, nullptr, control);
  }
  if (series[0].Count() != kPointsPerSeries) state.SkipWithError("points lost on reading");
  state.SetItemsProcessed(state.iterations() * kChannelCount * kPointsPerSeries);
}
BENCHMARK(BM_ReadDataFileLineByLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// A day-long file: 50 million data lines (128 inputs of 390,625 points, about 1.7 GB), opened as
// the Open command does. Goal: under 3 s. The file is written once, straight, outside the
// measurement.
void BM_OpenFiftyMillionLines(benchmark::State& state) {
  TempFolder folder("velnoris_bench");
  const std::string path = folder.PathOf("day.dat");
  constexpr int kPoints = 390625;
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      state.SkipWithError("cannot create");
      return;
    }
    std::string text = "VELNORIS VER 2.0\r\n";
    for (int n = 0; n < kChannelCount; ++n) text += StrPrintf("COLOR_%3d=255\r\n", n);
    for (int n = 0; n < kChannelCount; ++n) text += StrPrintf("TITLE_%3d=Entr\xE9" "e_%d\r\n", n, n);
    char line[kLongestDataLine];
    for (int n = kChannelCount - 1; n >= 0; --n) {
      for (int i = 0; i < kPoints; ++i) {
        const double value = n < kFirstDigitalChannel ? (i * 7919 % 10000) / 1000.0 : (i / 50 % 2 ? 0.9 : 0.01);
        text.append(line, FormatDataLine(line, n, 45000.0 + i * 0.2 / 86400.0, value, ','));
        if (text.size() > (std::size_t{8} << 20)) {
          std::fwrite(text.data(), 1, text.size(), file);
          text.clear();
        }
      }
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  auto core = std::make_unique<Core>(platform, clock, ',');
  core->host.ActivePlugin.AnalogCapacity = 64;
  core->host.ActivePlugin.DigitalCapacity = 64;
  for (auto _ : state) ReadDataFile(*core, path, true);
  if (core->series[0].Count() != kPoints || core->series[127].Count() != kPoints)
    state.SkipWithError("points lost on reading");
  state.SetItemsProcessed(state.iterations() * int64_t{kChannelCount} * kPoints);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_OpenFiftyMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Insert of a day's records: N files of 1,000 lines (10 inputs of 100 points, ten seconds each,
// spread over the day), chosen in the dialog in no particular order. Goal: 1,000 files under
// 2 s, the time growing with the number of lines, not with its square.
void BM_InsertADayOfRecords(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  TempFolder folder("velnoris_bench");
  std::vector<std::string> files;
  for (int k = 0; k < count; ++k) {
    std::string text = "VELNORIS VER 2.0\r\n";
    for (int n = 0; n < 10; ++n) text += StrPrintf("COLOR_%3d=255\r\n", n < 5 ? n : 59 + n);
    for (int n = 0; n < 10; ++n) text += StrPrintf("TITLE_%3d=Entr\xE9" "e\r\n", n < 5 ? n : 59 + n);
    char line[kLongestDataLine];
    const double start = 45000.0 + k * (86400.0 / count) / 86400.0;
    for (int n = 9; n >= 0; --n) {
      const int channel = n < 5 ? n : 59 + n;
      for (int i = 0; i < 100; ++i)
        text.append(line, FormatDataLine(line, channel, start + i * 0.1 / 86400.0,
                                         channel < 64 ? (i * 7919 % 10000) / 1000.0 : 0.9, ','));
    }
    files.push_back(folder.PathOf(StrPrintf("04_03_2023_%.4d.dat", k + 1)));
    std::FILE* f = std::fopen(files.back().c_str(), "wb");
    if (f == nullptr) {
      state.SkipWithError("cannot create");
      return;
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::shuffle(files.begin(), files.end(), std::mt19937(7));
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  std::unique_ptr<Core> core;
  for (auto _ : state) {
    state.PauseTiming();
    core = std::make_unique<Core>(platform, clock, ',');
    core->host.ActivePlugin.AnalogCapacity = 64;
    core->host.ActivePlugin.DigitalCapacity = 64;
    platform.openChoices.push_back(files);
    state.ResumeTiming();
    ActDataInsert(*core);
  }
  if (core->series[0].Count() != static_cast<std::size_t>(count) * 100) state.SkipWithError("points lost");
  state.SetItemsProcessed(state.iterations() * count * 1000);
}
BENCHMARK(BM_InsertADayOfRecords)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Insert of a file whose points all fall before the ones shown (yesterday's file merged into
// today's chart): every point lands in front of the series' old points.
void BM_InsertEarlierDataFile(benchmark::State& state) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  TempFolder folder("velnoris_bench");
  const std::string path = folder.PathOf("bench.dat");
  {
    Core source(platform, clock, ',');
    FillCore(source);
    WriteDataFile(source, path);
  }
  std::unique_ptr<Core> core;
  for (auto _ : state) {
    state.PauseTiming();
    core = std::make_unique<Core>(platform, clock, ',');
    FillCore(*core);
    for (int n = 0; n < kChannelCount; ++n) {  // the shown points, one day later
      series::Series& s = core->series[n];
      const std::size_t count = s.Count();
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
