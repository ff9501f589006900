// The chart widget: the legend click, repainting on changes of the store at most once per
// frame, and what assistive technology reads of it.
#include <QAccessible>
#include <QPainter>
#include <QtTest>

#include "tests/support/fake_clock.h"
#include "tests/support/paint_counter.h"
#include "tests/ui/chart/capture_fill.h"
#include "ui/chart/chart_view.h"

using namespace velnoris::chart;

namespace {

using velnoris::test_support::PaintCounter;

// One capture tick: a point on every shown series, 10 ms after the last.
void Tick(velnoris::series::ChartSeries& series) {
  for (int c = 0; c < velnoris::series::kSeriesCount; ++c) {
    velnoris::series::Series& s = series[c];
    const velnoris::series::SeriesPoint last = s.Point(s.Count() - 1);
    s.Add(last.x + 0.01 / 86400.0, last.y, last.color);
  }
}

struct Fixture {
  velnoris::series::ChartSeries series;
  ChartView view{series};
  explicit Fixture(int points = 100) {
    test_support::FillLikeCapture(series, points, 0.01);
    view.resize(1100, 700);
    view.show();
  }
};

}  // namespace

class ChartViewTest : public QObject {
  Q_OBJECT

 private slots:
  void legendClickCallsHandler() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    std::vector<int> clicked;
    f.view.SetLegendClickHandler([&clicked](int channel) { clicked.push_back(channel); });
    f.view.repaint();
    const ChartFrame& frame = f.view.LastFrame();
    QCOMPARE(frame.legendShown, 128);
    QTest::mouseClick(&f.view, Qt::LeftButton, {}, frame.entries[70].box.center());
    QCOMPARE(clicked, std::vector<int>{70});
    // While points keep arriving (a capture), between two ticks.
    Tick(f.series);
    QTest::qWait(40);
    Tick(f.series);
    QTest::mouseClick(&f.view, Qt::LeftButton, {}, f.view.LastFrame().entries[3].box.center());
    QCOMPARE(clicked, (std::vector<int>{70, 3}));
    // A click on the chart's traces calls nothing and changes nothing.
    QTest::mouseClick(&f.view, Qt::LeftButton, {}, f.view.LastFrame().plot.center());
    QCOMPARE(clicked.size(), std::size_t{2});
    QVERIFY(!f.view.ViewState().zoomed);
  }

  void legendClickWithoutHandlerIsHarmless() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.view.repaint();
    QTest::mouseClick(&f.view, Qt::LeftButton, {}, f.view.LastFrame().entries[0].box.center());
    QVERIFY(!f.view.ViewState().zoomed);
  }

  void wheelScrollsAnOverfullLegend() {
    velnoris::series::ChartSeries series;
    test_support::FillLikeCapture(series, 50, 0.01);
    ChartView view(series);
    view.resize(640, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    QVERIFY(view.LastFrame().legendShown < 128);
    const QPoint over = view.LastFrame().legend.center();
    QWheelEvent down(over, view.mapToGlobal(over), {}, QPoint(0, -120), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &down);
    view.repaint();
    QCOMPARE(view.LastFrame().legendFirst, 3);
    QCOMPARE(view.LastFrame().entries[0].channel, 3);
  }

  void repaintsWhenTheStoreChanges() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QTRY_COMPARE_WITH_TIMEOUT(f.view.LastFrame().legendTotal, 128, 5000);  // the first paint is done
    QTest::qWait(50);
    PaintCounter counter;
    f.view.installEventFilter(&counter);
    QTest::qWait(100);
    QCOMPARE(counter.paints, 0);  // nothing changed: no paint
    const std::size_t before = f.view.LastFrame().pointsVisited;
    Tick(f.series);
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= 1, 2000);
    QVERIFY(f.view.LastFrame().pointsVisited > before);
    // A request from the core alone also repaints.
    const int paints = counter.paints;
    f.view.RequestRepaint();
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > paints, 2000);
  }

  // A capture at 1 ms on a simulated clock: a tick, a repaint request and a look of the frame
  // timer every millisecond. Paints follow the 16 ms frames whatever the real time is.
  void atMostOnePaintPerFrame() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QTRY_COMPARE_WITH_TIMEOUT(f.view.LastFrame().legendTotal, 128, 5000);
    velnoris::test_support::FakeClock clock(45000.5, 5000);
    f.view.UseClock(clock);
    PaintCounter counter;
    f.view.installEventFilter(&counter);
    constexpr int kMs = 320;
    for (int ms = 0; ms < kMs; ++ms) {
      Tick(f.series);
      f.view.RequestRepaint();
      f.view.RepaintIfChanged();
      QCoreApplication::processEvents();
      clock.AdvanceMs(1);
    }
    QVERIFY2(counter.paints >= kMs / 16 - 1 && counter.paints <= kMs / 16 + 1,
             qPrintable(QStringLiteral("%1 paints in %2 simulated ms").arg(counter.paints).arg(kMs)));
  }

  // Nothing changes for a simulated second: the frame timer's looks paint nothing.
  void idleWindowDoesNotPaint() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QTRY_COMPARE_WITH_TIMEOUT(f.view.LastFrame().legendTotal, 128, 5000);
    velnoris::test_support::FakeClock clock(45000.5, 5000);
    f.view.UseClock(clock);
    QCoreApplication::processEvents();
    PaintCounter counter;
    f.view.installEventFilter(&counter);
    for (int ms = 0; ms < 1000; ++ms) {
      f.view.RepaintIfChanged();
      QCoreApplication::processEvents();
      clock.AdvanceMs(1);
    }
    QCOMPARE(counter.paints, 0);
    // One change: one paint, at once since the frame is long due.
    Tick(f.series);
    f.view.RepaintIfChanged();
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
  }

  void accessibleNameAndDescription() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.view.repaint();
    QCOMPARE(f.view.accessibleName(), QStringLiteral("Graphique"));
    QVERIFY(f.view.accessibleDescription().contains(QStringLiteral("128")));
    f.view.ApplyZoom(105);  // the engine's first "Zoom avant"
    f.view.repaint();
    QVERIFY(f.view.accessibleDescription().contains(QStringLiteral("105 %")));
  }

  void renderDrawsWhatTheWindowShows() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.view.ApplyZoom(105);  // the engine's first "Zoom avant"
    f.view.repaint();
    QImage shown = f.view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage rendered(f.view.size(), QImage::Format_RGB32);
    {
      QPainter painter(&rendered);
      f.view.Render(painter, rendered.rect());
    }
    QCOMPARE(rendered, shown);
  }
};

QTEST_MAIN(ChartViewTest)
#include "tst_chart_view.moc"
