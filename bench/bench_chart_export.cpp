/*
 * Times chart export at 1280 x 720: one trace drawn into WMF, EMF, PNG and SVG, a plain gray image
 * turned into BMP, and a table of series written as CSV. The drawing benchmarks share one point
 * set and one paint callback, so their times compare the formats. main creates the Qt application
 * before the registered benchmarks run.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>

#include "series/chart_series.h"
#include "files/csv_export.h"
#include "ui/chart_export/bmp_writer.h"
#include "ui/chart_export/chart_export.h"

namespace velnoris {
namespace {

const QSize kSize(1280, 720);
constexpr int kPoints = 1'000'000;

// One trace of a million points across the picture, as a long capture draws it.
const QPolygonF& Trace() {
  static const QPolygonF trace = [] {
    QPolygonF t(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      // x runs from 20 to just under 1260 (i = 500,000 gives 640) and y stays between 40 and 680,
      // so DrawTrace's clip cuts nothing off at kSize.
      t[i] = QPointF(20.0 + 1240.0 * i / kPoints, 360.0 + 300.0 * std::sin(i / 5000.0) + 20.0 * std::sin(i / 3.0));
    }
    return t;
  }();
  return trace;
}

void DrawTrace(QPainter& painter, const QRect& area) {
  painter.fillRect(area, Qt::white);
  painter.setClipRect(area.adjusted(20, 20, -20, -20));
  painter.setPen(QPen(Qt::red, 1));
  painter.drawPolyline(Trace());
}

void BM_Metafile(benchmark::State& state) {
  const auto format = static_cast<MetafileFormat>(state.range(0));
  // The trace is built on first use; asking for it here keeps that work out of the timed loop.
  Trace();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = static_cast<std::size_t>(RenderChartMetafile(format, kSize, DrawTrace).size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Metafile)->Arg(static_cast<int>(MetafileFormat::Wmf))->Arg(static_cast<int>(MetafileFormat::Emf))
    ->Unit(benchmark::kMillisecond);

void BM_PngOfTrace(benchmark::State& state) {
  Trace();
  for (auto _ : state) benchmark::DoNotOptimize(RenderChart(ChartFileFormat::Png, kSize, DrawTrace));
}
BENCHMARK(BM_PngOfTrace)->Unit(benchmark::kMillisecond);

void BM_SvgOfTrace(benchmark::State& state) {
  Trace();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = static_cast<std::size_t>(RenderChart(ChartFileFormat::Svg, kSize, DrawTrace).size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SvgOfTrace)->Unit(benchmark::kMillisecond);

void BM_BmpFile(benchmark::State& state) {
  QImage image(kSize, QImage::Format_RGB32);
  image.fill(Qt::gray);
  for (auto _ : state) benchmark::DoNotOptimize(BmpFile(image));
}
BENCHMARK(BM_BmpFile)->Unit(benchmark::kMillisecond);

// Eight shown inputs of 125,000 points each, written to a file (synced to disk).
void BM_CsvTable(benchmark::State& state) {
  static series::ChartSeries series;
  std::vector<ShownInput> inputs;
  for (int k = 0; k < 8; ++k) {
    // The literal is split because a hex escape takes in every hex digit after it, the e included.
    inputs.push_back({k, 0, "Entr\xE9" "e " + std::to_string(k), 8 - k});
    // The series are static and the library may call this function several times, so only empty
    // ones are filled; otherwise points would pile up.
    if (series[k].Count() == 0) {
      for (int i = 0; i < kPoints / 8; ++i) series[k].Add(45000.0 + i / 86400.0, 8 - k + std::sin(i), 0);
    }
  }
  const std::string path = (std::filesystem::temp_directory_path() / "velnoris_bench_table.csv").string();
  for (auto _ : state) WriteCsvTable(series, inputs, path);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_CsvTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnoris

int main(int argc, char** argv) {
  // The last argument, 0, keeps a platform already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
