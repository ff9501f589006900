// The percent zoom of the axes, and the mouse zoom and pan of the chart view. The zoom commands,
// their hints and the zoom switch are the engine's: tests/ui/main/tst_frm_main_zoom runs them as
// the window does.
#include <QtTest>

#include "tests/ui/chart/capture_fill.h"
#include "ui/chart/chart_view.h"
#include "ui/chart/chart_zoom.h"

using namespace velnoris::chart;

// Checks the arithmetic that turns a zoom percentage into an axis range, then drives a real chart
// view with synthetic mouse events. The view tests share one order of calls: fill the series, show
// the view, wait until it is exposed and repaint, because pixel positions are taken from the last
// painted frame. Drags change the view state on release, and a further repaint brings that state
// into the next frame.
class ChartZoomTest : public QObject {
  Q_OBJECT

 private slots:
  void percentRanges_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("100 whole range") << 100 << 10.0 << 30.0;
    QTest::newRow("105 cuts 5 % each end") << 105 << 11.0 << 29.0;
    QTest::newRow("95 adds 5 % each end") << 95 << 9.0 << 31.0;
    // Cutting 50 % of the width 20 from each end leaves 20 to 20, so the upper end is moved up by
    // 1e-10 to keep the range from being empty.
    QTest::newRow("150 centre widened") << 150 << 20.0 << 20.0 + 1e-10;
    // From here on the ends cross: 100 % of 20 cut from each end gives 30 to 10, which is put in
    // ascending order as 10 to 30. In the same way 250 cuts 30 from each end, giving 40 to 0.
    QTest::newRow("200 whole range again") << 200 << 10.0 << 30.0;
    QTest::newRow("250 twice the range") << 250 << 0.0 << 40.0;
    QTest::newRow("10 five times wider") << 10 << -8.0 << 48.0;
    QTest::newRow("800 swapped") << 800 << -110.0 << 150.0;
  }
  void percentRanges() {
    QFETCH(int, percent);
    QFETCH(double, min);
    QFETCH(double, max);
    const AxisRange r = PercentZoom({10.0, 30.0}, percent);
    QCOMPARE(r.min, min);
    // At 150 % the tolerance is 2e-11, smaller than the 1e-10 widening, so a range left without
    // width would fail here.
    QVERIFY2(std::abs(r.max - max) <= 1e-12 * std::max(1.0, std::abs(max)), qPrintable(QString::number(r.max, 'g', 17)));
    QVERIFY(r.max > r.min);
  }

  void mouseZoomDragDirections() {
    velnoris::series::ChartSeries series;
    test_support::FillLikeCapture(series, 200, 0.1);
    ChartView view(series);
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    const QRect plot = view.LastFrame().plot;
    const QPoint a = plot.topLeft() + QPoint(100, 100), b = a + QPoint(200, 150);
    QTest::mousePress(&view, Qt::LeftButton, {}, a);
    QTest::mouseMove(&view, b);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, b);
    QVERIFY(view.ViewState().zoomed);
    // The rectangle's corners become the shown ranges.
    const ChartFrame before = view.LastFrame();
    // The view has not been repainted since the drag, so this frame still maps pixels by the old
    // ranges. Screen y grows downwards, which makes the upper corner the largest value.
    QVERIFY(std::abs(view.ViewState().x.min - before.TimeAt(a.x())) < before.DaysPerPixel());
    QVERIFY(std::abs(view.ViewState().y.max - before.ValueAt(a.y())) < before.UnitsPerPixel());
    // The second drag has to start from a frame that shows the zoomed ranges.
    view.repaint();
    // Dragging up and to the left undoes it.
    QTest::mousePress(&view, Qt::LeftButton, {}, b);
    QTest::mouseMove(&view, a);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, a);
    QVERIFY(!view.ViewState().zoomed);
    // A click without a drag (on a series or anywhere) changes nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, plot.center());
    QVERIFY(!view.ViewState().zoomed);
  }

  void panKeptWhilePointsArrive() {
    velnoris::series::ChartSeries series;
    test_support::FillLikeCapture(series, 200, 0.1);
    ChartView view(series);
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    const ChartFrame start = view.LastFrame();
    const QPoint from = start.plot.center();
    QTest::mousePress(&view, Qt::RightButton, {}, from);
    QTest::mouseMove(&view, from + QPoint(50, 0));
    QTest::mouseRelease(&view, Qt::RightButton, {}, from + QPoint(50, 0));
    QVERIFY(view.ViewState().zoomed);
    const double shift = 50 * start.DaysPerPixel();
    // Dragging right by 50 pixels pulls earlier times into the plot, so the range's start falls by
    // the time those pixels covered before the drag.
    QVERIFY(std::abs(view.ViewState().x.min - (start.x.min - shift)) < 1e-9);
    // Kept as a copy, to compare with after the points have arrived.
    const ChartViewState panned = view.ViewState();
    // New points arrive: the view keeps its ranges.
    const double last = series[0].Point(series[0].Count() - 1).x;
    // Steps of 1/864000 day are 0.1 s, so every series grows by 5 s past its old end.
    for (int k = 1; k <= 50; ++k)
      for (int c = 0; c < velnoris::series::kSeriesCount; ++c) series[c].Add(last + k / 864000.0, 1.0, 0);
    view.repaint();
    QCOMPARE(view.ViewState().x, panned.x);
    // The state alone could hold while the drawing moved, so the painted frame's ranges are
    // compared as well.
    QCOMPARE(view.LastFrame().x, panned.x);
    QCOMPARE(view.LastFrame().y, panned.y);
  }

};

QTEST_MAIN(ChartZoomTest)
#include "tst_chart_zoom.moc"
