// A full repaint of the chart (background, grid, axes, legend, all traces) into a 1280 x 720
// image: 128 shown series, 64 analog lines and 64 digital stairs in their lanes, each of
// state.range(0) points, filled as a capture fills them.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "tests/ui/chart/capture_fill.h"
#include "ui/chart/chart_renderer.h"

namespace {

using namespace velnoris::chart;

void BM_ChartPaint(benchmark::State& state) {
  velnoris::series::ChartSeries series;
  test_support::FillLikeCapture(series, static_cast<int>(state.range(0)), 0.01);
  QImage image(1280, 720, QImage::Format_RGB32);
  const ChartViewState view;
  ChartFrame frame;
  for (auto _ : state) {
    QPainter painter(&image);
    RenderChart(painter, image.rect(), series, view, &frame);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["points_read"] = static_cast<double>(frame.pointsVisited);
}
BENCHMARK(BM_ChartPaint)->Arg(1001)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
