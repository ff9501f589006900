// The chart widget: the legend click, repainting on changes of the store at most once per
// frame, and what assistive technology reads of it.
#include <QAccessible>
#include <QElapsedTimer>
#include <QPainter>
#include <QtTest>

#include "tests/support/paint_counter.h"
#include "tests/ui/chart/capture_fill.h"
#include "ui/chart/chart_view.h"

using namespace velnoris::chart;

namespace {

using velnoris::test_support::PaintCounter;

// One capture tick: a point on every shown series, 10 ms after the last.
void Tick(velnoris::ChartSeries& series) {
  for (int c = 0; c < velnoris::kSeriesCount; ++c) {
    velnoris::Series& s = series[c];
    const velnoris::SeriesPoint last = s.Point(s.Count() - 1);
    s.Add(last.x + 0.01 / 86400.0, last.y, last.color);
  }
}

struct Fixture {
  velnoris::ChartSeries series;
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
    velnoris::ChartSeries series;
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

  void atMostOnePaintPerFrame() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QTest::qWait(50);
    PaintCounter counter;
    f.view.installEventFilter(&counter);
    // A capture at 1 ms: a tick and a repaint request every millisecond for 300 ms.
    QElapsedTimer clock;
    clock.start();
    int ticks = 0;
    while (clock.elapsed() < 300 && ticks < 100000) {
      Tick(f.series);
      f.view.RequestRepaint();
      ++ticks;
      QTest::qWait(1);
    }
    const qint64 elapsed = clock.elapsed();
    QVERIFY(ticks > 20);
    QVERIFY(counter.paints >= 1);
    // One paint per 16 ms frame at most, with slack for a late timer.
    QVERIFY2(counter.paints <= elapsed / 16 + 3,
             qPrintable(QStringLiteral("%1 paints in %2 ms for %3 ticks").arg(counter.paints).arg(elapsed).arg(ticks)));
  }

  void accessibleNameAndDescription() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.view.repaint();
    QCOMPARE(f.view.accessibleName(), QStringLiteral("Graphique"));
    QVERIFY(f.view.accessibleDescription().contains(QStringLiteral("128")));
    f.view.ZoomIn();
    f.view.repaint();
    QVERIFY(f.view.accessibleDescription().contains(QStringLiteral("105 %")));
  }

  void renderDrawsWhatTheWindowShows() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.view.ZoomIn();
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
