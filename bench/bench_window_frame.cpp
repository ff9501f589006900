// The whole frame of the real main window during a capture, not only the chart's paint: the
// main window with its tool bar and status panels, the simulation plug-in read through the real
// capture loop every 10 ms (in its helper process, as the program runs it), each drawn series
// trimmed to 1,001 points. Reported for each case: frames per second (chart paints that
// completed), processor time per frame of the program and its helper, read from their CPU
// clocks over the measured span, and their context switches per frame.
//   BM_LiveWindow/inputs/width/height/settle_ms: 10 inputs at 628 x 450 and 1280 x 1000, 128
//   inputs at 1280 x 1000, 10 inputs at 960 x 521 (a maximised window at QT_SCALE_FACTOR=2),
//   measured over 4 s from settle_ms into the capture;
//   BM_LongSeriesZoom / BM_LongSeriesPan: 1.28 million points (10 series of 128,000 or 128 of
//   10,000), one zoom step or one pan step of the mouse and its paint, per iteration.
// The offscreen platform by default; `-platform xcb` (with DISPLAY set) runs it on a real X
// server, as the figures of the window a user sees are taken.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "common/clock.h"
#include "engine/capture_loop.h"
#include "engine/core.h"
#include "engine/plugin_activation.h"
#include "engine/plugin_commands.h"
#include "engine/series_plotting.h"
#include "engine/startup.h"
#include "host/plugin_registry.h"
#include "tests/support/paint_counter.h"
#include "tests/support/temp_folder.h"
#include "ui/main/command_bindings.h"
#include "ui/main/frm_main.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {
namespace {

const std::string kBinDir = VELNORIS_BIN_DIR "/";

// Processor time of a process (all its threads, those ended included), in milliseconds, read
// from its CPU clock to the nanosecond: /proc's clock ticks are 10 ms, a tenth of what the
// window spends over the measured span. 0 when the process is gone.
double ProcessCpuMs(pid_t pid) {
  clockid_t clock = 0;
  if (pid == getpid()) clock = CLOCK_PROCESS_CPUTIME_ID;
  else if (clock_getcpuclockid(pid, &clock) != 0) return 0;
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Context switches of a process's threads (each one a sleep and a wake, or a preemption).
double ProcessSwitches(pid_t pid) {
  if (pid == getpid()) {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);  // every thread, those ended included
    return static_cast<double>(use.ru_nvcsw + use.ru_nivcsw);
  }
  double count = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream in(tasks + "/" + entry->d_name + "/status");
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
          count += std::strtod(line.substr(line.find(':') + 1).c_str(), nullptr);
      }
    }
    closedir(dir);
  }
  return count;
}

// Processor time (ms) and context switches of this process and its children (the plug-in
// helper).
struct TreeUse {
  double cpuMs = 0, switches = 0;
};

TreeUse TreeNow() {
  TreeUse use{ProcessCpuMs(getpid()), ProcessSwitches(getpid())};
  if (DIR* dir = opendir("/proc")) {
    while (dirent* entry = readdir(dir)) {
      const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (pid <= 0 || pid == getpid()) continue;
      std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A process that ends while it is read leaves a cut or empty text: it counts as gone.
      const std::size_t close = text.rfind(')');
      if (close == std::string::npos || close + 2 > text.size()) continue;
      std::istringstream fields(text.substr(close + 2));
      std::string state;
      pid_t parent = 0;
      fields >> state >> parent;
      if (parent != getpid()) continue;
      use.cpuMs += ProcessCpuMs(pid);
      use.switches += ProcessSwitches(pid);
    }
    closedir(dir);
  }
  return use;
}

double TreeCpuMs() { return TreeNow().cpuMs; }

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The main window on a core of its own with the simulation plug-in active.
struct Window {
  // First, so that it goes last: records still being written when the core ends land in it.
  test_support::TempFolder records{"velnoris_frame"};
  QtPlatformServices platform;
  SystemClock clock;
  Core core{platform, clock, '.'};
  TfmMain main{core, platform};
  test_support::PaintCounter paints;

  Window(int inputs, int width, int height) {
    core.paths.ProgramDir = kBinDir;
    core.paths.RecordsDir = records.Path();
    core.settings.CaptureInterval = 10;
    core.settings.ChartMaxPoints = 1001;
    core.settings.ShowMsgPluginTestResult = false;
    core.settings.ShowMsgNTDriver = false;
    core.settings.ChartInsertMarkerOnStartCapture = false;
    platform.SetDialogParent(&main);
    platform.SetWindowSink(&main);
    BindCommands(main, core, platform);
    ApplyPluginIsolation(core.settings, core.paths, core.platform);  // the helper process, as the program runs plug-ins
    ActivatePlugin(core, "_Simulation.hwl");
    for (int c = 0; c < kChannelCount; ++c) {
      TInput& input = core.channels.Inputs[static_cast<std::size_t>(c)];
      // The first inputs of each kind: five analog and five digital of ten.
      const int half = inputs / 2;
      const bool shown = c < kFirstDigitalChannel ? c < half : c - kFirstDigitalChannel < inputs - half;
      input.InputEnabled = shown ? 1 : 0;
      input.StartAlarmEnabled = 0;
      input.MinLimit = -std::numeric_limits<double>::max();
      input.MaxLimit = std::numeric_limits<double>::max();
    }
    ApplySeriesStyles(core.series, core.channels, core.platform);
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
    main.resize(width, height);
    main.show();
    main.Chart().installEventFilter(&paints);
  }
  ~Window() {
    UnloadPlugin(core.host, core, true);
  }
};

void BM_LiveWindow(benchmark::State& state) {
  Window w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
           static_cast<int>(state.range(2)));
  const int settleMs = static_cast<int>(state.range(3));
  constexpr int kSpanMs = 4000;
  double cpu0 = 0, wall0 = 0, cpuMs = 0, wallMs = 0, switches0 = 0, switches = 0;
  int paints0 = 0, frames = 0, moved0 = 0, moved = 0;
  for (auto _ : state) {
    QTimer::singleShot(settleMs, [&] {
      const TreeUse use = TreeNow();
      cpu0 = use.cpuMs;
      switches0 = use.switches;
      wall0 = NowMs();
      paints0 = w.paints.paints;
      moved0 = w.main.Chart().MovedPaints();
    });
    QTimer::singleShot(settleMs + kSpanMs, [&] {
      const TreeUse use = TreeNow();
      cpuMs = use.cpuMs - cpu0;
      switches = use.switches - switches0;
      wallMs = NowMs() - wall0;
      frames = w.paints.paints - paints0;
      moved = w.main.Chart().MovedPaints() - moved0;
      ActCaptureStop(w.core);
    });
    ActCaptureStart(w.core);  // returns once stopped
  }
  state.counters["frames_per_s"] = frames * 1000.0 / wallMs;
  state.counters["cpu_ms_per_frame"] = frames > 0 ? cpuMs / frames : 0;
  state.counters["cpu_pct"] = 100.0 * cpuMs / wallMs;
  // Sleeps and wakes cost more than the drawing on a virtual machine, and vary most there.
  state.counters["switches_per_frame"] = frames > 0 ? switches / frames : 0;
  // The share of frames that moved what was drawn instead of drawing all of it.
  state.counters["moved_share"] = frames > 0 ? static_cast<double>(moved) / frames : 0;
}
// Measured from 1.5 s into a capture, while the series still grow (the chart is laid out again
// each time their span outgrows the time axis), and from 11 s, once each is trimmed to its
// 1,001 points: the state a capture of hours spends its time in.
BENCHMARK(BM_LiveWindow)
    ->ArgNames({"inputs", "w", "h", "settle_ms"})
    ->Args({10, 628, 450, 1500})
    ->Args({10, 1280, 1000, 1500})
    ->Args({128, 1280, 1000, 1500})
    ->Args({10, 960, 521, 1500})  // at QT_SCALE_FACTOR=2: a maximised 1920 x 1042 window
    ->Args({10, 628, 450, 11000})
    ->Args({128, 1280, 1000, 11000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 1.28 million points 10 ms apart, as a data file shows them: 10 series of 128,000 points, or
// 128 series of 10,000; half analog lines, half digital stairs.
void FillLong(Window& w, int seriesCount) {
  const double start = 45000.5;
  const int points = 1280000 / seriesCount;
  for (int n = 0; n < seriesCount; ++n) {
    const bool analog = n < seriesCount / 2;
    const int c = analog ? n : 64 + n - seriesCount / 2;
    series::Series& s = w.core.series[c];
    s.Visible = true;
    s.Stairs = !analog;
    s.MarkChanged();
    const int lane = seriesCount - n;
    for (int k = 0; k < points; ++k) {
      const double t = start + k * 0.01 / 86400.0;
      const double v = analog ? 0.5 + 0.4 * std::sin(k / (300.0 + 40 * n)) + 0.05 * ((k * 7919 % 101) / 101.0)
                              : ((k / (500 + n)) % 2 != 0 ? 0.9 : 0.01);
      s.Add(t, lane + v, 0x0000FF);
    }
  }
  w.main.Chart().repaint();
}

void PaintNow(Window& w) {
  w.main.Chart().repaint();
  QCoreApplication::processEvents();
}

void BM_LongSeriesZoom(benchmark::State& state) {
  Window w(0, 1280, 1000);
  FillLong(w, static_cast<int>(state.range(0)));
  int step = 0;
  const double cpu0 = TreeCpuMs();
  for (auto _ : state) {
    w.main.RunCommand(step++ % 20 < 10 ? CommandId::ChartZoomPlus : CommandId::ChartZoomMinus);
    PaintNow(w);
  }
  state.counters["cpu_ms_per_step"] = (TreeCpuMs() - cpu0) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LongSeriesZoom)->ArgName("series")->Arg(10)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void SendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), target.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&target, &event);
}

void BM_LongSeriesPan(benchmark::State& state) {
  Window w(0, 1280, 1000);
  FillLong(w, static_cast<int>(state.range(0)));
  chart::ChartView& chart = w.main.Chart();
  w.main.RunCommand(CommandId::ChartZoomPlus);
  chart.repaint();
  const QPoint centre = chart.LastFrame().plot.center();
  SendMouse(chart, QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
  int step = 0;
  const double cpu0 = TreeCpuMs();
  for (auto _ : state) {
    const int dx = (step++ % 40 < 20 ? step % 40 : 40 - step % 40) * 4;
    SendMouse(chart, QEvent::MouseMove, centre + QPoint(dx, 0), Qt::NoButton, Qt::RightButton);
    PaintNow(w);
  }
  SendMouse(chart, QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);
  state.counters["cpu_ms_per_step"] = (TreeCpuMs() - cpu0) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LongSeriesPan)->ArgName("series")->Arg(10)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace velnoris

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);  // takes -platform and the other Qt options
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
