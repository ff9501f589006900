// The chart window during a capture of all 128 inputs every 10 ms: each series at its bound of
// 1000 points loses its oldest point and gains one per tick, the view is asked to repaint at every
// tick, and the process's processor time over a few seconds is reported as a share of one core,
// with the paints per second the view's pacing allowed (offscreen platform, 1280 x 720 window).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <time.h>

#include "tests/ui/chart/capture_fill.h"
#include "ui/chart/chart_view.h"
#include "tests/support/paint_counter.h"

namespace {

using namespace velnoris::chart;

double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

using velnoris::test_support::PaintCounter;

void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_ChartViewCaptureShare(benchmark::State& state) {
  velnoris::series::ChartSeries series;
  test_support::FillLikeCapture(series, 1001, 0.01);
  ChartView view(series);
  view.resize(1280, 720);
  view.show();
  PaintCounter counter;
  view.installEventFilter(&counter);
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    for (int c = 0; c < velnoris::series::kSeriesCount; ++c) {
      velnoris::series::Series& s = series[c];
      const velnoris::series::SeriesPoint last = s.Point(s.Count() - 1);
      s.DeleteFirst();
      s.Add(last.x + 0.01 / 86400.0, last.y, last.color);
    }
    view.RequestRepaint();
  });
  tick.start();
  RunFor(500);  // the first paints and the pacing settle
  double share = 0, rate = 0;
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuMs();
    const int paintsBefore = counter.paints;
    QElapsedTimer wall;
    wall.start();
    RunFor(static_cast<int>(state.range(0)));
    const double ms = static_cast<double>(wall.elapsed());
    share = 100.0 * (ProcessCpuMs() - cpuBefore) / ms;
    rate = (counter.paints - paintsBefore) * 1000.0 / ms;
  }
  state.counters["cpu_share_pct"] = share;
  state.counters["paints_per_s"] = rate;
}
BENCHMARK(BM_ChartViewCaptureShare)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
