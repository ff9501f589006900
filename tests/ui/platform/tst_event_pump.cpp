// The event pump of the capture loop (a wait that wakes on events and sleeps otherwise), the
// wait cursor, and the refresh requests passed on to the main and progress windows.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <array>
#include <thread>
#include <utility>
#include <vector>

#include "ui/platform/qt_platform_services.h"

namespace velnoris {

namespace {

double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Counts (and swallows) the quit requests that reach the application.
class QuitCounter : public QObject {
 public:
  int quits = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::Quit) {
      ++quits;
      return true;
    }
    return false;
  }
};

struct RecordingWindow : WindowSink {
  std::vector<std::pair<int, QString>> panels;
  std::vector<QString> captions;
  std::vector<bool> states;
  int repaints = 0;
  std::vector<int> zooms;
  void StatusPanelChanged(int panel, const QString& text) override { panels.emplace_back(panel, text); }
  void CaptionChanged(const QString& caption) override { captions.push_back(caption); }
  void ActionStatesChanged(bool running) override { states.push_back(running); }
  void RepaintChart() override { ++repaints; }
  void ChartZoomApplied(int percent) override { zooms.push_back(percent); }
};

struct RecordingProgress : ProgressSink {
  std::vector<std::pair<QString, int>> shown;
  int hides = 0;
  void Show(const QString& caption, int percent) override { shown.emplace_back(caption, percent); }
  void Hide() override { ++hides; }
};

}  // namespace

class EventPumpTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QCoreApplication::processEvents(); }

  void waitReturnsSoonAfterAnEventArrives() {
    QtPlatformServices services;
    bool fired = false;
    QTimer::singleShot(30, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 10 && !fired; ++i) services.WaitForEvents(5000);  // capped
    QVERIFY(fired);
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
  }

  void eventPostedByAnotherThreadWakesTheWait() {
    QtPlatformServices services;
    QObject target;
    bool delivered = false;
    std::thread poster([&target, &delivered] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      QMetaObject::invokeMethod(&target, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 10 && !delivered; ++i) services.WaitForEvents(5000);
    poster.join();
    QVERIFY(delivered);
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
  }

  // Without events the wait lasts until its deadline and sleeps meanwhile.
  void waitWithoutEventsLastsUntilTheDeadlineWithoutSpinning() {
    QtPlatformServices services;
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = ProcessCpuMs();
    int calls = 0;
    // As the capture loop waits: again after an early return, until the interval is over.
    while (clock.elapsed() < 300 && calls < 1000) {
      services.WaitForEvents(static_cast<uint32_t>(300 - clock.elapsed() + 1));
      ++calls;
    }
    const double cpu = ProcessCpuMs() - cpu0;
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY2(calls < 20, qPrintable(QString::number(calls)));
    QVERIFY2(cpu < 150.0, qPrintable(QString::number(cpu)));

    QElapsedTimer single;
    single.start();
    services.WaitForEvents(100);
    QVERIFY2(single.elapsed() >= 95, qPrintable(QString::number(single.elapsed())));
  }

  void zeroWaitOnlyDispatchesWhatIsPending() {
    QtPlatformServices services;
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5 && !ran; ++i) services.WaitForEvents(0);
    QVERIFY(ran);
    QVERIFY(clock.elapsed() < 1000);
  }

  void waitCursorNests() {
    QtPlatformServices services;
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));  // someone else's
    services.SetWaitCursor(false);  // nothing to give back: the other cursor stays
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    services.SetWaitCursor(true);
    services.SetWaitCursor(true);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    services.SetWaitCursor(false);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    services.SetWaitCursor(false);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    services.SetWaitCursor(false);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QCOMPARE(services.WaitCursorDepth(), 0);
    {
      QtPlatformServices leaving;
      leaving.SetWaitCursor(true);
    }  // a wait cursor left on is given back with the services
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }

  void refreshRequestsReachTheWindowsInUnicode() {
    QtPlatformServices services;
    RecordingWindow window;
    RecordingProgress progress;
    // Reported before the window exists: passed on when it is set.
    services.StatusPanelChanged(StatusPanel::Alarms, "Alarmes : 0 (0)");
    services.StatusPanelChanged(StatusPanel::CaptureState, "En attente (Start = F9)...");
    services.StatusPanelChanged(static_cast<StatusPanel>(6), "out of range");
    services.WindowCaptionChanged("Acquisition de donn\xE9" "es A / D");
    services.ShowProgress("Lecture...", 10);  // no progress window yet: nothing to do
    services.SetWindowSink(&window);
    services.SetProgressSink(&progress);
    QCOMPARE(window.panels.size(), std::size_t{2});
    QCOMPARE(window.panels[0], std::make_pair(3, QStringLiteral("Alarmes : 0 (0)")));
    QCOMPARE(window.panels[1], std::make_pair(5, QStringLiteral("En attente (Start = F9)...")));
    QCOMPARE(window.captions, std::vector<QString>{QStringLiteral("Acquisition de donn\u00e9es A / D")});
    QVERIFY(window.states.empty());

    services.ActionStatesChanged(true);
    services.StatusPanelChanged(StatusPanel::RunIndicator, " >");
    services.RepaintChart();
    services.ShowProgress("Ouverture de \xAB essai.dat \xBB", 42);
    services.ShowProgress("x", 140);
    services.HideProgress();
    QCOMPARE(window.states, std::vector<bool>{true});
    QCOMPARE(window.panels.back(), std::make_pair(0, QStringLiteral(" >")));
    QCOMPARE(window.repaints, 1);
    QCOMPARE(progress.shown.size(), std::size_t{2});
    QCOMPARE(progress.shown[0],
             std::make_pair(QStringLiteral("Ouverture de \u00ab essai.dat \u00bb"), 42));
    QCOMPARE(progress.shown[1].second, 100);
    QCOMPARE(progress.hides, 1);

    RecordingWindow second;  // a new window gets the latest state
    services.SetWindowSink(&second);
    QCOMPARE(second.states, std::vector<bool>{true});
    QCOMPARE(second.panels.front(), std::make_pair(0, QStringLiteral(" >")));
  }

  // A quit posted while the capture waits reaches the application instead of being dropped.
  void quitPostedDuringTheWaitIsDelivered() {
    QtPlatformServices services;
    QuitCounter counter;
    qApp->installEventFilter(&counter);
    std::thread quitter([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 10 && counter.quits == 0; ++i) services.WaitForEvents(5000);
    quitter.join();
    qApp->removeEventFilter(&counter);
    QCOMPARE(counter.quits, 1);
    QVERIFY(clock.elapsed() < 2500);
  }

  // After the application was told to exit, waiting still sleeps instead of returning at once
  // (which would make the capture loop spin until it is stopped). Last: the exit request stays.
  void waitStillSleepsAfterAnExitRequest() {
    QtPlatformServices services;
    QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
    QElapsedTimer clock;
    clock.start();
    services.WaitForEvents(3000);
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    clock.restart();
    const double cpu0 = ProcessCpuMs();
    int calls = 0;
    while (clock.elapsed() < 200 && calls < 1000) {
      services.WaitForEvents(static_cast<uint32_t>(200 - clock.elapsed() + 1));
      ++calls;
    }
    QVERIFY2(calls < 20, qPrintable(QString::number(calls)));
    QVERIFY2(ProcessCpuMs() - cpu0 < 100.0, qPrintable(QString::number(ProcessCpuMs() - cpu0)));
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::EventPumpTest)
#include "tst_event_pump.moc"
