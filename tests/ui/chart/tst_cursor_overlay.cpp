// What the chart draws under the mouse: the highlighted trace's line (every point and its
// steps when few, four points a pixel column when many), and what moving the mouse costs: over
// the plot only the kept image is drawn again with the cursor on it, elsewhere nothing at all.
#include <QSignalSpy>
#include <QtTest>

#include "tests/support/paint_counter.h"
#include "tests/ui/chart/capture_fill.h"
#include "ui/chart/chart_view.h"
#include "ui/chart/cursor_overlay.h"

using namespace velnoris::chart;

namespace {

ChartFrame FrameOf(QRect plot, AxisRange x, AxisRange y) {
  ChartFrame f;
  f.target = plot.adjusted(-50, -50, 50, 50);
  f.plot = plot;
  f.hasRanges = true;
  f.x = x;
  f.y = y;
  return f;
}

}  // namespace

class CursorOverlayTest : public QObject {
  Q_OBJECT

 private slots:
  void fewPointsEachWithItsSteps() {
    velnoris::series::Series s;
    s.Add(1.0, 0.0, 0);
    s.Add(2.0, 1.0, 0);
    s.Add(3.0, 0.0, 0);
    const ChartFrame f = FrameOf(QRect(0, 0, 101, 11), {1.0, 3.0}, {0.0, 1.0});
    QPolygonF line = TracePolyline(s, f);
    QCOMPARE(line.size(), 3);
    QCOMPARE(line[1], QPointF(50.5, 0.5));
    s.Stairs = true;
    line = TracePolyline(s, f);
    // Horizontal, then vertical: each new point first at the previous level.
    QCOMPARE(line, (QPolygonF{QPointF(0.5, 10.5), QPointF(50.5, 10.5), QPointF(50.5, 0.5), QPointF(100.5, 0.5),
                              QPointF(100.5, 10.5)}));
    // Only the points in time (and one each side) are read.
    const ChartFrame narrow = FrameOf(QRect(0, 0, 101, 11), {1.9, 2.1}, {0.0, 1.0});
    s.Stairs = false;
    QCOMPARE(TracePolyline(s, narrow).size(), 3);
  }

  void manyPointsFourAColumn() {
    velnoris::series::Series s;
    for (int i = 0; i < 100000; ++i) s.Add(i, (i % 7) / 6.0, 0);
    const ChartFrame f = FrameOf(QRect(0, 0, 200, 101), {0.0, 99999.0}, {0.0, 1.0});
    const QPolygonF line = TracePolyline(s, f);
    QVERIFY(line.size() <= 4 * 201);
    QVERIFY(line.size() >= 4 * 199);
    // Each column reaches both extremes of the values drawn in it.
    double top = 1e9, bottom = -1e9;
    for (const QPointF& p : line) {
      top = std::min(top, p.y());
      bottom = std::max(bottom, p.y());
    }
    QCOMPARE(top, 0.5);
    QCOMPARE(bottom, 100.5);
  }

  void movingTheMouseCostsNoChartDrawing() {
    velnoris::series::ChartSeries series;
    test_support::FillLikeCapture(series, 500, 0.1);
    ChartView view(series);
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    const ChartFrame frame = view.LastFrame();
    QSignalSpy cursor(&view, &ChartView::cursorChanged);
    velnoris::test_support::PaintCounter counter;
    view.installEventFilter(&counter);
    // Outside the plot (legend, axes): no signal, no paint.
    for (int i = 0; i < 10; ++i) QTest::mouseMove(&view, frame.legend.topLeft() + QPoint(5, 5 + 3 * i));
    QTest::mouseMove(&view, QPoint(frame.plot.left() + 50, frame.plot.bottom() + 10));
    QCoreApplication::processEvents();
    QCOMPARE(cursor.count(), 0);
    QCOMPARE(counter.paints, 0);
    // The mouse comes over the plot: the chart, drawn straight into the window until now, is
    // drawn once more into an image the cursor's line can be drawn over.
    QTest::mouseMove(&view, frame.plot.center() - QPoint(10, 0));
    view.repaint();
    QCOMPARE(counter.paints, 1);
    cursor.clear();
    counter.paints = 0;
    // Over the plot: the cursor follows, and the chart is not drawn again. A series hidden behind
    // the store's back (its revision not moved) shows it: a new drawing would leave it out of the
    // legend.
    series[5].Visible = false;
    for (int i = 0; i < 5; ++i) {
      QTest::mouseMove(&view, frame.plot.center() + QPoint(10 * i, 0));
      view.repaint();
    }
    QCOMPARE(cursor.count(), 5);
    QVERIFY(view.CursorState().inPlot);
    QCOMPARE(counter.paints, 5);
    QCOMPARE(view.LastFrame().legendTotal, 128);
    QVERIFY(std::abs(view.CursorState().time - frame.TimeAt(frame.plot.center().x() + 40)) < 1e-12);
    // The cursor's line is drawn over the kept image: the column under it turned black.
    const QImage shown = view.grab().toImage();
    const QPoint on(frame.plot.center().x() + 40, frame.plot.top() + 3);
    QCOMPARE(QColor(shown.pixel(on)), QColor(Qt::black));
    // Leaving the plot: said once, and the line goes.
    QTest::mouseMove(&view, frame.legend.center());
    QCOMPARE(cursor.count(), 6);
    QVERIFY(!view.CursorState().inPlot);
    view.repaint();
    QVERIFY(QColor(view.grab().toImage().pixel(on)) != QColor(Qt::black));
  }
};

QTEST_MAIN(CursorOverlayTest)
#include "tst_cursor_overlay.moc"
