// A live QCustomPlot window doing the work of a capture in that library's own real-time way, to
// compare the chart window with: every 10 ms a point is appended to every graph, each graph is
// trimmed to its last 1,001 points, the time axis follows, and a queued replot is asked for.
// Reports, over a measured span after a settling time, the replots that completed per second
// and the processor time (the process's CPU clock) and context switches per replot.
//   qcustomplot_live INPUTS WIDTH HEIGHT [SECONDS [SETTLE_MS]]
#include <qcustomplot.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// This process's processor time (all threads), in milliseconds, to the nanosecond.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Context switches of every thread of this process.
double Switches() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_nvcsw + use.ru_nivcsw);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  const int inputs = args.size() > 1 ? args[1].toInt() : 10;
  const int width = args.size() > 2 ? args[2].toInt() : 628;
  const int height = args.size() > 3 ? args[3].toInt() : 450;
  const int seconds = args.size() > 4 ? args[4].toInt() : 4;
  const int settleMs = args.size() > 5 ? args[5].toInt() : 1500;

  QMainWindow window;
  auto* plot = new QCustomPlot(&window);
  window.setCentralWidget(plot);
  window.statusBar()->showMessage(QStringLiteral("Acquisition"));
  for (int c = 0; c < inputs; ++c) {
    QCPGraph* graph = plot->addGraph();
    graph->setName(QStringLiteral("Entr\u00e9e %1").arg(c + 1));
    graph->setPen(QPen(QColor::fromHsv((c * 47) % 360, 255, 200)));
    if (c >= inputs / 2) graph->setLineStyle(QCPGraph::lsStepLeft);
  }
  plot->yAxis->setRange(0, inputs + 1);
  // The same chart: a time axis with date and time labels, and a legend of every input.
  QSharedPointer<QCPAxisTickerDateTime> times(new QCPAxisTickerDateTime);
  times->setDateTimeFormat(QStringLiteral("dd/MM/yy-hh:mm:ss"));
  plot->xAxis->setTicker(times);
  plot->legend->setVisible(true);
  window.resize(width, height);
  window.show();

  int replots = 0;
  QObject::connect(plot, &QCustomPlot::afterReplot, [&replots] { ++replots; });
  QElapsedTimer clock;
  clock.start();
  long tick = 0;
  QTimer capture;
  capture.setTimerType(Qt::PreciseTimer);
  QObject::connect(&capture, &QTimer::timeout, [&] {
    const double t = 1.7e9 + static_cast<double>(tick) * 0.01;
    for (int c = 0; c < inputs; ++c) {
      const double lane = inputs - c;
      const double v = c < inputs / 2 ? 0.5 + 0.4 * std::sin(static_cast<double>(tick) / (40.0 + c))
                                      : ((tick / (50 + c)) % 2 != 0 ? 0.9 : 0.01);
      QCPGraph* graph = plot->graph(c);
      graph->addData(t, lane + v);
      graph->data()->removeBefore(t - 1000 * 0.01);
    }
    plot->xAxis->setRange(std::max(1.7e9, t - 10.0), t);
    plot->replot(QCustomPlot::rpQueuedReplot);
    ++tick;
  });
  capture.start(10);

  double cpu0 = 0, wall0 = 0, switches0 = 0;
  int replots0 = 0;
  QTimer::singleShot(settleMs, [&] {
    cpu0 = CpuMs();
    switches0 = Switches();
    wall0 = static_cast<double>(clock.elapsed());
    replots0 = replots;
  });
  QTimer::singleShot(settleMs + seconds * 1000, [&] {
    const double cpu = CpuMs() - cpu0;
    const double switches = Switches() - switches0;
    const double wall = static_cast<double>(clock.elapsed()) - wall0;
    const int frames = replots - replots0;
    std::printf("qcustomplot inputs=%d %dx%d frames_per_s=%.1f cpu_pct=%.1f cpu_ms_per_frame=%.2f "
                "switches_per_frame=%.1f\n",
                inputs, width, height, frames * 1000.0 / wall, 100.0 * cpu / wall,
                frames > 0 ? cpu / frames : 0.0, frames > 0 ? switches / frames : 0.0);
    std::fflush(stdout);
    QApplication::quit();
  });
  return QApplication::exec();
}
