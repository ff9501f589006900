// A chart following a capture scrolls what it drew and draws only the new columns: after every
// such frame the window must hold exactly what drawing the whole chart gives (also run at
// QT_SCALE_FACTOR=2, where a column is two device pixels wide), and anything else
// that changed (the values' range, the zoom, a series shown or hidden, a colour, the size) must
// make the next frame draw everything again.
#include <QImage>
#include <algorithm>
#include <QPainter>
#include <QScreen>
#include <QtTest>
#include <functional>

#include "tests/support/fake_clock.h"
#include "tests/support/paint_counter.h"
#include "ui/chart/chart_view.h"

using namespace velnoris::chart;

namespace {

constexpr double kTickDays = 0.01 / 86400.0;  // a 10 ms capture

// `inputs` shown series, half analog lines and half digital stairs, each a lane of its own,
// held at `keep` points as a capture trims them (`stagger` fewer for each next series, so
// that their first points lie apart).
struct Capture {
  velnoris::series::ChartSeries series;
  int inputs = 0;
  int keep = 0;
  int stagger = 0;
  long tick = 0;
  uint32_t random = 12345;

  double Next() {
    random = random * 1664525u + 1013904223u;
    return static_cast<double>(random >> 8) / 16777216.0;
  }
  int Channel(int n) const { return n < inputs / 2 ? n : 64 + n - inputs / 2; }
  void Start(int shown, int held) {
    inputs = shown;
    keep = held;
    for (int n = 0; n < inputs; ++n) {
      velnoris::series::Series& s = series[Channel(n)];
      s.Visible = true;
      s.Stairs = Channel(n) >= 64;
      s.Color = n % 2 == 0 ? 0x0000FFu : 0x008000u;
      s.Title = "Entree";
      s.MarkChanged();
    }
    for (int k = 0; k < keep; ++k) Tick();
  }
  // One point on every shown series; values stay inside their lane, so the value range holds.
  void Tick() {
    // Ticks a little early or late, as a loaded machine takes them.
    const double t = 45000.5 + (static_cast<double>(tick) + 0.3 * (Next() - 0.5)) * kTickDays;
    for (int n = 0; n < inputs; ++n) {
      velnoris::series::Series& s = series[Channel(n)];
      while (static_cast<int>(s.Count()) > std::max(2, keep - n * stagger)) s.DeleteFirst();
      const double lane = inputs - n;
      // Analog values reach 0.1 and 0.9 every 20 ticks: the range of the points held stays.
      const double analog = tick % 20 == 0 ? 0.9 : tick % 20 == 10 ? 0.1 : 0.1 + 0.8 * Next();
      const double v = Channel(n) < 64 ? analog : ((tick / (13 + n)) % 2 != 0 ? 0.9 : 0.01);
      s.Add(t, lane + v, s.Color);
    }
    ++tick;
  }
};

struct Window {
  Capture capture;
  ChartView view{capture.series};
  velnoris::test_support::FakeClock clock{45000.5, 5000};
  velnoris::test_support::PaintCounter paints;
  bool following = true;

  Window(int inputs, int keep, QSize size, int stagger = 0) {
    capture.stagger = stagger;
    capture.Start(inputs, keep);
    view.SetFollowsCapture([this] { return following; });
    view.UseClock(clock);
    view.installEventFilter(&paints);
    view.resize(size);
    view.show();
  }
  // Ticks of a frame, then the frame: the frame timer's look and the paint it asks for.
  bool Frame(int ticks) {
    for (int k = 0; k < ticks; ++k) capture.Tick();
    clock.AdvanceMs(17);
    const int before = paints.paints;
    view.RepaintIfChanged();
    for (int k = 0; k < 50 && paints.paints == before; ++k) QCoreApplication::processEvents();
    return paints.paints > before;
  }
  // Pixels of the window's store that differ from a drawing of the whole chart as shown.
  int Differences(QString* where = nullptr) {
    const QImage shown = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QImage whole(shown.size(), QImage::Format_RGB32);
    whole.setDevicePixelRatio(view.devicePixelRatioF());  // QT_SCALE_FACTOR=2: a high-DPI window
    whole.fill(Qt::black);
    {
      QPainter painter(&whole);
      view.Render(painter, view.rect());
    }
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixel(x, y) == whole.pixel(x, y)) continue;
        if (count++ < 4 && where != nullptr)
          *where += QStringLiteral(" %1,%2: %3 for %4").arg(x).arg(y).arg(shown.pixel(x, y), 6, 16).arg(whole.pixel(x, y), 6, 16);
      }
    }
    return count;
  }
};

}  // namespace

class ChartViewMoveTest : public QObject {
  Q_OBJECT

 private slots:
  void movedFramesMatchTheWholeDrawing_data() {
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("ticksPerFrame");
    QTest::addColumn<int>("stagger");
    QTest::newRow("10 inputs, per-column envelope") << 10 << 1001 << QSize(628, 450) << 2 << 0;
    QTest::newRow("10 inputs, every point drawn") << 10 << 300 << QSize(628, 450) << 2 << 0;
    QTest::newRow("10 inputs, one tick a frame") << 10 << 1001 << QSize(900, 500) << 1 << 0;
    QTest::newRow("128 inputs, large window") << 128 << 1001 << QSize(1280, 1000) << 2 << 0;
    QTest::newRow("10 inputs of different lengths") << 10 << 1001 << QSize(628, 450) << 2 << 60;
  }
  void movedFramesMatchTheWholeDrawing() {
    QFETCH(int, inputs);
    QFETCH(int, keep);
    QFETCH(QSize, size);
    QFETCH(int, ticksPerFrame);
    QFETCH(int, stagger);
    Window w(inputs, keep, size, stagger);
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    constexpr int kFrames = 40;
    for (int f = 0; f < kFrames; ++f) {
      QVERIFY(w.Frame(ticksPerFrame));
      QString where;
      const int differences = w.Differences(&where);
      QVERIFY2(differences == 0, qPrintable(QStringLiteral("frame %1: %2 pixels, %3").arg(f).arg(differences).arg(where)));
    }
    // Most frames moved: the first ones lay the grid out.
    QVERIFY2(w.view.MovedPaints() >= kFrames * 3 / 4, qPrintable(QString::number(w.view.MovedPaints())));
  }

  void changesOtherThanNewPointsDrawEverything_data() {
    QTest::addColumn<std::function<void(Window&)>>("change");
    QTest::newRow("a value beyond the range") << std::function<void(Window&)>([](Window& w) {
      velnoris::series::Series& s = w.capture.series[0];
      const velnoris::series::SeriesPoint last = s.Point(s.Count() - 1);
      s.Add(last.x + kTickDays / 2, last.y + 3.0, last.color);
    });
    QTest::newRow("a zoom step") << std::function<void(Window&)>([](Window& w) { w.view.ApplyZoom(105); });
    QTest::newRow("a series hidden") << std::function<void(Window&)>([](Window& w) {
      w.capture.series[1].Visible = false;
      w.capture.series[1].MarkChanged();
    });
    QTest::newRow("a colour") << std::function<void(Window&)>([](Window& w) {
      w.capture.series[2].Color = 0xFF0000;
      w.capture.series[2].MarkChanged();
    });
    QTest::newRow("a point inserted earlier") << std::function<void(Window&)>([](Window& w) {
      velnoris::series::Series& s = w.capture.series[3];
      s.Add(s.Point(s.Count() / 2).x, s.Point(0).y, 0xFF0000);
    });
    QTest::newRow("the size") << std::function<void(Window&)>([](Window& w) { w.view.resize(w.view.width() + 40, w.view.height()); });
    QTest::newRow("the capture stopped") << std::function<void(Window&)>([](Window& w) { w.following = false; });
  }
  void changesOtherThanNewPointsDrawEverything() {
    QFETCH(std::function<void(Window&)>, change);
    Window w(10, 1001, QSize(700, 480));
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    for (int f = 0; f < 10; ++f) QVERIFY(w.Frame(2));
    const int moved = w.view.MovedPaints();
    QVERIFY(moved >= 5);
    const int whole = w.view.WholePaints();
    change(w);
    QVERIFY(w.Frame(1));
    QCOMPARE(w.view.MovedPaints(), moved);
    QVERIFY(w.view.WholePaints() > whole);
    QString where;
    QVERIFY2(w.Differences(&where) == 0, qPrintable(where));
  }
};

QTEST_MAIN(ChartViewMoveTest)
#include "tst_chart_view_move.moc"
