// Input configuration files at their full size: 128 input sections of eleven keys each, written
// anew, written over an existing file, and read back; the same on the text in memory, the INI
// work alone without the disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "files/input_config_file.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

// Builds the content that every benchmark here writes, or writes first and then reads back, so the
// file and text timings compare on the same data.
InputConfigContent FullContent() {
  InputConfigContent content;
  content.PluginFileName = "/opt/velnoris/_Simulation.hwl";
  for (int g = 0; g < kGroupCount; ++g) content.Groups[static_cast<std::size_t>(g)].Caption = "Groupe";
  for (int c = 0; c < kChannelCount; ++c) {
    TInput& input = content.Inputs[static_cast<std::size_t>(c)];
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and the next letter, e, is one.
    input.Caption = "Entr\xE9" "e " + std::to_string(c);
    input.InputEnabled = 1;
    // The limits differ from input to input and many have a fractional part: channel 3 gets 0.75
    // and 7.5.
    input.MinLimit = 0.25 * c;
    input.MaxLimit = 4.5 + c;
    input.CANFullScale = 5.0;
    input.LineColor = 0x00FF00;
  }
  return content;
}

std::array<bool, kChannelCount> AllInputs() {
  std::array<bool, kChannelCount> all{};
  all.fill(true);
  return all;
}

void BM_WriteNewFile(benchmark::State& state) {
  test_support::TempFolder folder("velnoris_bench");
  const std::string path = folder.PathOf("essai.hwc");
  const InputConfigContent content = FullContent();
  for (auto _ : state) {
    // Without the removal, every pass after the first would measure writing over an existing file.
    // The removal is inside the timed loop, so its cost counts too; on the first pass there is
    // nothing to remove, which is not an error.
    std::filesystem::remove(path);
    WriteInputConfigFile(path, ',', content, AllInputs());
  }
}
BENCHMARK(BM_WriteNewFile)->Unit(benchmark::kMillisecond);

void BM_WriteOverExistingFile(benchmark::State& state) {
  test_support::TempFolder folder("velnoris_bench");
  const std::string path = folder.PathOf("essai.hwc");
  InputConfigContent content = FullContent();
  // This untimed write makes sure the first timed pass already finds a file. It stores 0 as the
  // first input's MinLimit, so the 1 of that pass is already a change.
  WriteInputConfigFile(path, ',', content, AllInputs());
  int round = 0;
  for (auto _ : state) {
    content.Inputs[0].MinLimit = ++round;  // one changed value: the file is replaced each time
    WriteInputConfigFile(path, ',', content, AllInputs());
  }
}
BENCHMARK(BM_WriteOverExistingFile)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
  test_support::TempFolder folder("velnoris_bench");
  const std::string path = folder.PathOf("essai.hwc");
  // Written once before the loop, so only the reading is timed.
  WriteInputConfigFile(path, ',', FullContent(), AllInputs());
  for (auto _ : state) benchmark::DoNotOptimize(ReadInputConfigFile(path, '.'));
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

void BM_WriteNewText(benchmark::State& state) {
  const InputConfigContent content = FullContent();
  for (auto _ : state) benchmark::DoNotOptimize(WriteInputConfigText("", ',', content, AllInputs()));
}
BENCHMARK(BM_WriteNewText)->Unit(benchmark::kMicrosecond);

void BM_WriteOverExistingText(benchmark::State& state) {
  InputConfigContent content = FullContent();
  // Stays the same for the whole run: each pass starts from this text, not from the previous
  // result as in the file benchmark, and the rising MinLimit differs from its 0 each time.
  const std::string existing = WriteInputConfigText("", ',', content, AllInputs());
  int round = 0;
  for (auto _ : state) {
    content.Inputs[0].MinLimit = ++round;
    benchmark::DoNotOptimize(WriteInputConfigText(existing, ',', content, AllInputs()));
  }
}
BENCHMARK(BM_WriteOverExistingText)->Unit(benchmark::kMicrosecond);

void BM_ReadText(benchmark::State& state) {
  const std::string text = WriteInputConfigText("", ',', FullContent(), AllInputs());
  // Parses the text already in memory; set against BM_ReadFile, the difference is the cost of
  // getting it from the file.
  for (auto _ : state) benchmark::DoNotOptimize(ReadInputConfigText(text, '.'));
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMicrosecond);

// A file that holds only its interface and groups: every input takes its defaults.
void BM_ReadTextWithoutInputs(benchmark::State& state) {
  // The empty braces stand where the others pass AllInputs(), so no input is selected for writing.
  const std::string text = WriteInputConfigText("", ',', FullContent(), {});
  for (auto _ : state) benchmark::DoNotOptimize(ReadInputConfigText(text, '.'));
}
BENCHMARK(BM_ReadTextWithoutInputs)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velnoris

// Defines main, so it has to stay outside the namespaces.
BENCHMARK_MAIN();
