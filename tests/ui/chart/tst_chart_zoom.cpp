// The zoom commands, their hints, the percent zoom of the axes, the zoom switch, and the mouse
// zoom and pan of the chart view.
#include <QSignalSpy>
#include <QtTest>

#include "tests/ui/chart/capture_fill.h"
#include "ui/chart/chart_view.h"
#include "ui/chart/chart_zoom_state.h"

using namespace velnoris::chart;

namespace {

// Whole data ranges that the percent zoom starts from. The x range is the same 10 to 30 that
// percentRanges() works through row by row.
const ChartRanges kData{true, {10.0, 30.0}, {1.0, 5.0}};

// Hands the same data ranges to each press, so a result that differs from PercentZoom of kData can
// only come from the zoom state itself.
void Press(ZoomState& zoom, bool in, int times) {
  for (int i = 0; i < times; ++i) in ? zoom.ZoomIn(kData) : zoom.ZoomOut(kData);
}

}  // namespace

// Qt Test runs each private slot as a test; a slot named with _data fills the table for the slot
// of the same name, which then runs once per row.
class ChartZoomTest : public QObject {
  Q_OBJECT

 private slots:
  // A press moves the percentage by 5 points within 10 to 800: 18 presses out give 100 - 90 = 10,
  // and 140 presses in give 100 + 700 = 800. The rows with more presses must stop at the bound.
  void steps_data() {
    QTest::addColumn<bool>("in");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("percent");
    QTest::newRow("one out") << false << 1 << 95;
    QTest::newRow("18 out reach 10") << false << 18 << 10;
    QTest::newRow("beyond 10 stays") << false << 25 << 10;
    QTest::newRow("one in") << true << 1 << 105;
    QTest::newRow("140 in reach 800") << true << 140 << 800;
    QTest::newRow("beyond 800 stays") << true << 150 << 800;
  }
  void steps() {
    QFETCH(bool, in);
    QFETCH(int, presses);
    QFETCH(int, percent);
    ZoomState zoom;
    Press(zoom, in, presses);
    QCOMPARE(zoom.CurrentZoom(), percent);
    const std::string tail = "\rActuellement: " + std::to_string(percent) + " %";
    QCOMPARE(zoom.ZoomInHintText(), "Zoom avant" + tail);
    // The core's hints are byte strings with one byte per accented letter, hence \xE8 for è. A hex
    // escape runs on over following hex digits, so the letter after it matters: here the r ends
    // it.
    QCOMPARE(zoom.ZoomOutHintText(), "Zoom arri\xE8re" + tail);
    // The bound re-applies its percentage: the shown ranges are those of `percent`.
    QVERIFY(zoom.View().zoomed);
    // The ranges are worked out from the whole data at the final percentage, not by narrowing the
    // previous view again, so many presses must match one direct PercentZoom call exactly.
    QCOMPARE(zoom.View().x, PercentZoom(kData.x, percent));
    QCOMPARE(zoom.View().y, PercentZoom(kData.y, percent));
  }

  void hintsAtStart() {
    const ZoomState zoom;
    QCOMPARE(zoom.CurrentZoom(), 100);
    QCOMPARE(zoom.ZoomInHintText(), std::string("Zoom avant\rActuellement: 100 %"));
    QCOMPARE(zoom.ZoomOutHintText(), std::string("Zoom arri\xE8re\rActuellement: 100 %"));
    QCOMPARE(ZoomResetHint(), std::string("Reset du zoom (\xE0 100 %)"));
    // The view gives the same hint as a QString, so the accented letter is compared as a character
    // here and as a byte in the line above.
    QCOMPARE(ChartView::ZoomResetHint(), QStringLiteral("Reset du zoom (à 100 %)"));
    QCOMPARE(ChartView::ZoomOutCaption(), QStringLiteral("Zoom arrière"));
  }

  // Each end moves inwards by (percent - 100) % of the width, here 20. At 105 that is 1, giving 11
  // to 29; at 95 it is -1, giving 9 to 31. At 150 both ends meet at 20 and the maximum is lifted
  // by 1e-10. Beyond that the ends cross and are put back in order: 250 moves them by 30, to 40
  // and 0, shown as 0 to 40.
  void percentRanges_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("100 whole range") << 100 << 10.0 << 30.0;
    QTest::newRow("105 cuts 5 % each end") << 105 << 11.0 << 29.0;
    QTest::newRow("95 adds 5 % each end") << 95 << 9.0 << 31.0;
    QTest::newRow("150 centre widened") << 150 << 20.0 << 20.0 + 1e-10;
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
    // The tolerance is relative, with a floor for small values. For the row at 150 it is about
    // 2e-11, still below the widening of 1e-10, so a missing widening fails here.
    QVERIFY2(std::abs(r.max - max) <= 1e-12 * std::max(1.0, std::abs(max)), qPrintable(QString::number(r.max, 'g', 17)));
    // An axis must keep a positive width even where the two ends meet, or the mapping to pixels
    // would divide by zero.
    QVERIFY(r.max > r.min);
  }

  void resetAfterMouseZoomShowsWholeRange() {
    velnoris::ChartSeries series;
    test_support::FillLikeCapture(series, 200, 0.1);
    ChartView view(series);
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A percent zoom comes before the mouse zoom, so that the reset has both to undo: the
    // percentage of 105 and the dragged ranges.
    view.ZoomIn();
    view.repaint();
    const QRect plot = view.LastFrame().plot;
    QTest::mousePress(&view, Qt::LeftButton, {}, plot.topLeft() + QPoint(20, 20));
    QTest::mouseMove(&view, plot.center());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, plot.center());
    QVERIFY(view.ViewState().zoomed);
    const ChartRanges whole = AutomaticRanges(series);
    // The percent zoom leaves 90 % of the whole width and the drag spans a little less than half
    // the plot, so about 45 % or less remains.
    QVERIFY(view.ViewState().x.max - view.ViewState().x.min < (whole.x.max - whole.x.min) / 2);

    // The spy is created after both zooms, so it counts only what the reset emits.
    QSignalSpy hints(&view, &ChartView::zoomHintsChanged);
    view.ZoomReset();
    QCOMPARE(hints.count(), 1);
    QCOMPARE(view.CurrentZoom(), 100);
    QVERIFY(!view.ViewState().zoomed);
    QVERIFY(view.ZoomInHint().endsWith(QStringLiteral("Actuellement: 100 %")));
    QVERIFY(view.ZoomOutHint().endsWith(QStringLiteral("Actuellement: 100 %")));
    QCOMPARE(view.ZoomOutHint(), QStringLiteral("Zoom arrière\rActuellement: 100 %"));
    // LastFrame() describes the last paint, so a repaint is needed before its axes can show the
    // effect of the reset.
    view.repaint();
    QCOMPARE(view.LastFrame().x, whole.x);
    QCOMPARE(view.LastFrame().y, whole.y);
  }

  void mouseZoomDragDirections() {
    velnoris::ChartSeries series;
    test_support::FillLikeCapture(series, 200, 0.1);
    ChartView view(series);
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    const QRect plot = view.LastFrame().plot;
    // b lies to the right of and below a: a drag from a to b zooms in, and the reverse drag
    // resets.
    const QPoint a = plot.topLeft() + QPoint(100, 100), b = a + QPoint(200, 150);
    QTest::mousePress(&view, Qt::LeftButton, {}, a);
    QTest::mouseMove(&view, b);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, b);
    QVERIFY(view.ViewState().zoomed);
    // The rectangle's corners become the shown ranges.
    const ChartFrame before = view.LastFrame();
    // Screen y grows downwards, so the top of the rectangle gives y.max while its left edge gives
    // x.min. The frame copied before the repaint holds the mapping the drag was made in, and one
    // pixel of slack covers rounding.
    QVERIFY(std::abs(view.ViewState().x.min - before.TimeAt(a.x())) < before.DaysPerPixel());
    QVERIFY(std::abs(view.ViewState().y.max - before.ValueAt(a.y())) < before.UnitsPerPixel());
    view.repaint();
    // Dragging up and to the left undoes it.
    QTest::mousePress(&view, Qt::LeftButton, {}, b);
    QTest::mouseMove(&view, a);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, a);
    QVERIFY(!view.ViewState().zoomed);
    // A click without a drag (on a series or anywhere) changes nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, plot.center());
    // The view was already automatic before the click, so a click taken for a tiny zoom rectangle
    // would show up here.
    QVERIFY(!view.ViewState().zoomed);
  }

  void panKeptWhilePointsArrive() {
    velnoris::ChartSeries series;
    test_support::FillLikeCapture(series, 200, 0.1);
    ChartView view(series);
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    const ChartFrame start = view.LastFrame();
    const QPoint from = start.plot.center();
    // The right button pans, while the left one draws the zoom rectangle.
    QTest::mousePress(&view, Qt::RightButton, {}, from);
    QTest::mouseMove(&view, from + QPoint(50, 0));
    QTest::mouseRelease(&view, Qt::RightButton, {}, from + QPoint(50, 0));
    // A pan sets zoomed as well, although the scale stays the same: the flag means that the view
    // holds its own ranges instead of the automatic ones.
    QVERIFY(view.ViewState().zoomed);
    const double shift = 50 * start.DaysPerPixel();
    // Dragging the content 50 pixels to the right brings earlier times into view, so the minimum
    // falls by 50 pixels' worth of days. The tolerance of 1e-9 day is under 0.1 ms.
    QVERIFY(std::abs(view.ViewState().x.min - (start.x.min - shift)) < 1e-9);
    const ChartViewState panned = view.ViewState();
    // New points arrive: the view keeps its ranges.
    const double last = series[0].Point(series[0].Count() - 1).x;
    // The 50 new points per series are 0.1 s apart (1/864000 of a day), 5 s in all, which would
    // move the automatic time axis.
    for (int k = 1; k <= 50; ++k)
      for (int c = 0; c < velnoris::kSeriesCount; ++c) series[c].Add(last + k / 864000.0, 1.0, 0);
    view.repaint();
    QCOMPARE(view.ViewState().x, panned.x);
    // The painted frame is checked besides the stored state, since a paint could still work out
    // automatic axes from the new points.
    QCOMPARE(view.LastFrame().x, panned.x);
    QCOMPARE(view.LastFrame().y, panned.y);
  }

  void percentZoomKeptWhilePointsArrive() {
    velnoris::ChartSeries series;
    test_support::FillLikeCapture(series, 100, 0.1);
    ChartView view(series);
    // The zoom is applied before the widget is ever shown, so its ranges must come from the series
    // and not from an earlier paint.
    view.ZoomIn();
    const ChartViewState zoomed = view.ViewState();
    const double last = series[0].Point(series[0].Count() - 1).x;
    // A point one whole day later with the value 500 would stretch automatic axes far beyond the
    // capture, so only ranges fixed at the time of the zoom can match below.
    for (int c = 0; c < velnoris::kSeriesCount; ++c) series[c].Add(last + 1.0, 500.0, 0);
    view.resize(700, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    QCOMPARE(view.LastFrame().x, zoomed.x);
    QCOMPARE(view.LastFrame().y, zoomed.y);
  }

  void zoomSwitchOffAndOn() {
    velnoris::ChartSeries series;
    test_support::FillLikeCapture(series, 200, 0.1);
    ChartView view(series);
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Four steps of 5 points give 120, so that switching off has a zoom to drop.
    for (int i = 0; i < 4; ++i) view.ZoomIn();
    QCOMPARE(view.CurrentZoom(), 120);

    // Switching off does two things: it refuses further mouse zoom and pan, and it returns the
    // view to 100 % with automatic ranges.
    view.SetZoomSwitch(false);
    QVERIFY(!view.ZoomSwitch());
    QVERIFY(!view.AllowZoom());
    QVERIFY(!view.AllowPanning());
    QCOMPARE(view.CurrentZoom(), 100);
    QVERIFY(!view.ViewState().zoomed);
    QVERIFY(view.ZoomInHint().endsWith(QStringLiteral("Actuellement: 100 %")));
    // Mouse zoom and pan are refused.
    view.repaint();
    const QRect plot = view.LastFrame().plot;
    const QPoint a = plot.topLeft() + QPoint(50, 50), b = a + QPoint(200, 200);
    QTest::mousePress(&view, Qt::LeftButton, {}, a);
    QTest::mouseMove(&view, b);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, b);
    QVERIFY(!view.ViewState().zoomed);
    QTest::mousePress(&view, Qt::RightButton, {}, a);
    QTest::mouseMove(&view, b);
    QTest::mouseRelease(&view, Qt::RightButton, {}, b);
    QVERIFY(!view.ViewState().zoomed);

    // Ticked again: allowed again, the zoom unchanged.
    view.SetZoomSwitch(true);
    QVERIFY(view.ZoomSwitch());
    QVERIFY(view.AllowZoom());
    QVERIFY(view.AllowPanning());
    // The 120 % from before the switch went off does not come back.
    QCOMPARE(view.CurrentZoom(), 100);
    QVERIFY(!view.ViewState().zoomed);
    // This is the same drag that was refused above; that it works now shows the switch was the
    // cause, not the choice of points.
    QTest::mousePress(&view, Qt::LeftButton, {}, a);
    QTest::mouseMove(&view, b);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, b);
    QVERIFY(view.ViewState().zoomed);
  }

  // Without data the percentage still counts up, but there are no ranges to compute from, so the
  // axes stay automatic.
  void noDataKeepsAutomaticAxes() {
    ZoomState zoom;
    zoom.ZoomIn(ChartRanges{});
    QCOMPARE(zoom.CurrentZoom(), 105);
    QVERIFY(!zoom.View().zoomed);
  }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The .moc include after
// it is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ChartZoomTest)
#include "tst_chart_zoom.moc"
