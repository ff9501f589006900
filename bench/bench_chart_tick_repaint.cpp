// The repaint of one capture tick with all 128 inputs drawn, every series at its bound of 1000
// points: the oldest point of each series goes, a new one comes, and the chart is drawn anew into
// a 1280 x 720 image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "tests/ui/chart/capture_fill.h"
#include "ui/chart/chart_renderer.h"

namespace {

using namespace velnoris::chart;

void BM_ChartTickRepaint(benchmark::State& state) {
  velnoris::series::ChartSeries series;
  test_support::FillLikeCapture(series, 1001, 0.01);
  QImage image(1280, 720, QImage::Format_RGB32);
  const ChartViewState view;
  double t = series[0].Point(series[0].Count() - 1).x;
  for (auto _ : state) {
    t += 0.01 / 86400.0;
    for (int c = 0; c < velnoris::series::kSeriesCount; ++c) {
      velnoris::series::Series& s = series[c];
      s.DeleteFirst();
      s.Add(t, s.Point(s.Count() - 1).y, s.Point(s.Count() - 1).color);
    }
    QPainter painter(&image);
    RenderChart(painter, image.rect(), series, view);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ChartTickRepaint)->Unit(benchmark::kMillisecond);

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
