// The wheel over the plot and a drag on the time axis, as rules through the view: the wheel
// zooms time around the cursor, Ctrl+wheel the values, Shift+wheel moves time, a drag on the
// time axis zooms time only; the zoom switch off forbids each; zooming out to the whole span
// goes back to the automatic view. And a zoomed view that follows a capture.
#include <QtTest>

#include "tests/ui/chart/capture_fill.h"
#include "ui/chart/chart_view.h"
#include "ui/chart/chart_wheel.h"

using namespace velnoris::chart;

namespace {

enum class Expect { TimeZoomedIn, ValuesZoomedIn, PannedBack, PannedOn, Automatic, Unchanged };

void Wheel(ChartView& view, QPoint at, int delta, Qt::KeyboardModifiers mods) {
  QWheelEvent event(at, view.mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &event);
}

bool Near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

struct Shown {
  velnoris::series::ChartSeries series;
  ChartView view{series};
  Shown() {
    test_support::FillLikeCapture(series, 200, 0.1);
    view.resize(900, 600);
    view.show();
  }
};

// One capture tick on every series, trimmed to `keep` points as the capture trims them.
void Tick(velnoris::series::ChartSeries& series, double dt, std::size_t keep) {
  for (int c = 0; c < velnoris::series::kSeriesCount; ++c) {
    velnoris::series::Series& s = series[c];
    const velnoris::series::SeriesPoint last = s.Point(s.Count() - 1);
    while (s.Count() > keep) s.DeleteFirst();
    s.Add(last.x + dt, last.y, last.color);
  }
}

}  // namespace

Q_DECLARE_METATYPE(Expect)

class ChartWheelTest : public QObject {
  Q_OBJECT

 private slots:
  void arithmetic() {
    const AxisRange r{10.0, 20.0};
    const AxisRange in = ZoomAround(r, 12.0, 1.0);
    QVERIFY(Near(in.min, 12.0 - 2.0 * 0.8, 1e-12) && Near(in.max, 12.0 + 8.0 * 0.8, 1e-12));
    const AxisRange back = ZoomAround(in, 12.0, -1.0);
    QVERIFY(Near(back.min, 10.0, 1e-12) && Near(back.max, 20.0, 1e-12));
    QCOMPARE(PanBy(r, 1.0), (AxisRange{9.0, 19.0}));
    QCOMPARE(PanBy(r, -2.0), (AxisRange{12.0, 22.0}));
    QVERIFY(CoversWholeSpan({0.0, 10.0}, {5.0, 15.0}));
    QVERIFY(!CoversWholeSpan({0.0, 9.0}, {5.0, 15.0}));
    QVERIFY(ZoomAround(r, 15.0, 400.0).max - ZoomAround(r, 15.0, 400.0).min >= kZoomMinWidth);
  }

  void wheelRules_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("overLegend");
    QTest::addColumn<Expect>("expect");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::newRow("wheel up zooms time in") << none << 120 << true << false << Expect::TimeZoomedIn;
    QTest::newRow("wheel down from the whole span stays automatic") << none << -120 << true << false << Expect::Automatic;
    QTest::newRow("ctrl+wheel zooms values in") << ctrl << 120 << true << false << Expect::ValuesZoomedIn;
    QTest::newRow("ctrl+wheel down from the whole span stays automatic") << ctrl << -120 << true << false << Expect::Automatic;
    QTest::newRow("shift+wheel up goes back in time") << shift << 120 << true << false << Expect::PannedBack;
    QTest::newRow("shift+wheel down goes on in time") << shift << -120 << true << false << Expect::PannedOn;
    QTest::newRow("switch off: no time zoom") << none << 120 << false << false << Expect::Unchanged;
    QTest::newRow("switch off: no value zoom") << ctrl << 120 << false << false << Expect::Unchanged;
    QTest::newRow("switch off: no pan") << shift << 120 << false << false << Expect::Unchanged;
    QTest::newRow("over the legend: no zoom") << none << 120 << true << true << Expect::Unchanged;
  }
  void wheelRules() {
    QFETCH(int, modifiers);
    QFETCH(int, delta);
    QFETCH(bool, switchOn);
    QFETCH(bool, overLegend);
    QFETCH(Expect, expect);
    Shown s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.view));
    s.view.SetZoomAndPanAllowed(switchOn);
    s.view.repaint();
    const ChartFrame before = s.view.LastFrame();
    const QPoint at = overLegend ? before.legend.center() : before.plot.topLeft() + QPoint(before.plot.width() / 4, before.plot.height() / 3);
    const double timeAt = before.TimeAt(at.x()), valueAt = before.ValueAt(at.y());
    Wheel(s.view, at, delta, Qt::KeyboardModifiers(modifiers));
    s.view.repaint();
    const ChartFrame after = s.view.LastFrame();
    const ChartViewState& v = s.view.ViewState();
    const double span = before.x.max - before.x.min, values = before.y.max - before.y.min;
    switch (expect) {
      case Expect::TimeZoomedIn:
        QVERIFY(v.zoomed);
        QVERIFY(Near(after.x.max - after.x.min, span * kWheelZoomPerNotch, span * 1e-9));
        // Around the cursor: its time keeps its place across the plot.
        QVERIFY(Near((timeAt - after.x.min) / (after.x.max - after.x.min), (timeAt - before.x.min) / span, 1e-6));
        QCOMPARE(after.y, before.y);
        break;
      case Expect::ValuesZoomedIn:
        QVERIFY(v.zoomed);
        QVERIFY(Near(after.y.max - after.y.min, values * kWheelZoomPerNotch, values * 1e-9));
        QVERIFY(Near((valueAt - after.y.min) / (after.y.max - after.y.min), (valueAt - before.y.min) / values, 1e-9));
        QCOMPARE(after.x, before.x);
        break;
      case Expect::PannedBack:
      case Expect::PannedOn: {
        QVERIFY(v.zoomed);
        const double by = span * kWheelPanPerNotch * (expect == Expect::PannedBack ? -1 : 1);
        QVERIFY(Near(after.x.min, before.x.min + by, span * 1e-9));
        QVERIFY(Near(after.x.max - after.x.min, span, span * 1e-9));
        QCOMPARE(after.y, before.y);
        break;
      }
      case Expect::Automatic:
      case Expect::Unchanged:
        QVERIFY(!v.zoomed);
        QCOMPARE(after.x, before.x);
        QCOMPARE(after.y, before.y);
        break;
    }
  }

  void zoomingOutToTheWholeSpanIsAutomaticAgain() {
    Shown s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.view));
    s.view.repaint();
    const QPoint at = s.view.LastFrame().plot.center();
    for (int i = 0; i < 3; ++i) Wheel(s.view, at, 120, {});
    QVERIFY(s.view.ViewState().zoomed);
    for (int i = 0; i < 2; ++i) Wheel(s.view, at, -120, {});
    QVERIFY(s.view.ViewState().zoomed);
    Wheel(s.view, at, -120, {});
    QVERIFY(!s.view.ViewState().zoomed);
  }

  void timeAxisDrag_data() {
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<int>("dx");
    QTest::addColumn<bool>("zoomed");
    QTest::newRow("to the right: that time only") << true << 300 << true;
    QTest::newRow("to the left: automatic again") << true << -300 << false;
    QTest::newRow("a click: nothing") << true << 1 << false;
    QTest::newRow("switch off: nothing") << false << 300 << false;
  }
  void timeAxisDrag() {
    QFETCH(bool, switchOn);
    QFETCH(int, dx);
    QFETCH(bool, zoomed);
    Shown s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.view));
    s.view.SetZoomAndPanAllowed(switchOn);
    s.view.repaint();
    const ChartFrame before = s.view.LastFrame();
    const int y = before.plot.bottom() + 8;  // on the time axis' labels
    const QPoint a(dx > 0 ? before.plot.left() + 100 : before.plot.left() + 500, y), b = a + QPoint(dx, 0);
    QTest::mousePress(&s.view, Qt::LeftButton, {}, a);
    QTest::mouseMove(&s.view, b);
    QTest::mouseRelease(&s.view, Qt::LeftButton, {}, b);
    QCOMPARE(s.view.ViewState().zoomed, zoomed);
    s.view.repaint();
    const ChartFrame after = s.view.LastFrame();
    QCOMPARE(after.y, before.y);  // values never change
    if (zoomed) {
      QVERIFY(Near(after.x.min, before.TimeAt(a.x()), before.DaysPerPixel()));
      QVERIFY(Near(after.x.max, before.TimeAt(b.x()), before.DaysPerPixel()));
    } else {
      QCOMPARE(after.x, before.x);
    }
  }

  // A capture that runs while zoomed: the view keeps its span and moves with the newest point,
  // never going blank once the points it first showed are trimmed; back at 100 % it is the
  // automatic view again, whose end is the newest point.
  void zoomedViewFollowsACapture() {
    Shown s;
    bool capturing = true;
    s.view.SetFollowsCapture([&capturing] { return capturing; });
    QVERIFY(QTest::qWaitForWindowExposed(&s.view));
    s.view.repaint();
    const QPoint at = s.view.LastFrame().plot.center();
    Wheel(s.view, at, 120, {});
    Wheel(s.view, at, 120, {});
    s.view.repaint();
    const ChartFrame zoomed = s.view.LastFrame();
    const double span = zoomed.x.max - zoomed.x.min;
    const velnoris::series::Series& first = s.series[0];
    const double lead = first.Point(first.Count() - 1).x - zoomed.x.max;  // newest past the right edge
    const double dt = 0.1 / 86400.0;
    for (int k = 0; k < 400; ++k) {  // twice the points held: all first shown are trimmed
      Tick(s.series, dt, 200);
      if (k % 40 != 0) continue;
      s.view.repaint();
      const ChartFrame f = s.view.LastFrame();
      QVERIFY(Near(f.x.max - f.x.min, span, span * 1e-6));
      QVERIFY2(Near(first.Point(first.Count() - 1).x - f.x.max, lead, dt / 10), qPrintable(QString::number(k)));
    }
    s.view.repaint();
    QVERIFY(s.view.LastFrame().x.min > first.Point(0).x);  // all shown points are new ones
    QVERIFY(s.view.LastFrame().pointsVisited > 0);          // not blank
    // Not capturing: the view stays where it is.
    capturing = false;
    const AxisRange still = s.view.LastFrame().x;
    Tick(s.series, dt, 200);
    s.view.repaint();
    QCOMPARE(s.view.LastFrame().x, still);
    capturing = true;
    // Back to 100 % (the zoom commands' way): automatic, ending at the newest point.
    s.view.ApplyZoom(100);
    for (int k = 0; k < 20; ++k) Tick(s.series, dt, 200);
    s.view.repaint();
    QVERIFY(!s.view.ViewState().zoomed);
    // While a capture runs the automatic range lies on whole columns (so that it can scroll):
    // the newest point in the last column, the oldest shown, the span hardly wider than theirs.
    const ChartFrame& f = s.view.LastFrame();
    const double newest = first.Point(first.Count() - 1).x, oldest = first.Point(0).x;
    const double column = (f.x.max - f.x.min) / (f.plot.width() - 1);
    QVERIFY(f.x.max >= newest && f.x.max < newest + column);
    QVERIFY(f.x.min <= oldest);
    QVERIFY(f.x.max - f.x.min <= (newest - oldest) * 1.08 + column);
  }
};

QTEST_MAIN(ChartWheelTest)
#include "tst_chart_wheel.moc"
