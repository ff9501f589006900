// The switch matrix as the input dialog uses it: composing the back buffer from the pre-drawn
// faces, the cost of a change of lit switch, and of a face change that redraws its bitmap.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "ui/widgets/kv_commutator.h"

namespace velnoris {
namespace {

void ConfigureMatrix(TkvCommutator& matrix) {
  matrix.SetRowCount(16);
  matrix.SetLineCount(8);
}

void BM_PaintMatrix(benchmark::State& state) {
  TkvCommutator matrix;
  ConfigureMatrix(matrix);
  for (auto _ : state) {
    matrix.Paint();
    benchmark::DoNotOptimize(matrix.BackBuffer().constBits());
  }
}
BENCHMARK(BM_PaintMatrix);

void BM_ChangeSwitch(benchmark::State& state) {
  TkvCommutator matrix;
  ConfigureMatrix(matrix);
  int index = 0;
  for (auto _ : state) {
    index = (index + 1) % 128;
    matrix.SetSwitchIndex(index);
    benchmark::DoNotOptimize(matrix.BackBuffer().constBits());
  }
}
BENCHMARK(BM_ChangeSwitch);

void BM_ChangeFaceColour(benchmark::State& state) {
  TkvCommutator matrix;
  ConfigureMatrix(matrix);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    matrix.SwitchOff().SetInactiveColor(flip ? QColor(128, 128, 128) : QColor(96, 96, 96));
    benchmark::DoNotOptimize(matrix.BackBuffer().constBits());
  }
}
BENCHMARK(BM_ChangeFaceColour);

}  // namespace
}  // namespace velnoris

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
