// The zoom as the main window runs it: its three commands through the engine (which alone holds
// the percentage, its bounds and the hints), the chart showing what the engine applied, the tool
// tips and the chart's description saying the same percentage, and the zoom switch.
#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include "common/clock.h"
#include "engine/chart_commands.h"
#include "engine/core.h"
#include "tests/support/accessible_tree.h"
#include "tests/support/fake_clock.h"
#include "tests/ui/chart/capture_fill.h"
#include "tests/ui/main/main_window_on_core.h"
#include "ui/main/command_bindings.h"
#include "ui/main/frm_main.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {
namespace {

using C = CommandId;

// The main window on a core of its own, the store filled as a capture of every input would.
struct Window : test_support::MainWindowOnCore {
  explicit Window(bool withData = true) {
    BindCommands(main, core, platform);
    if (withData) chart::test_support::FillLikeCapture(core.series, 200, 0.1);
    main.resize(1100, 800);
  }
  bool Show() {
    main.show();
    return QTest::qWaitForWindowExposed(&main);
  }
  chart::ChartView& View() { return main.Chart(); }
  void Press(C command, int times) {
    for (int i = 0; i < times; ++i) main.RunCommand(command);
  }
  QString ToolTip(C command) const { return main.Action(command)->toolTip(); }
  // A left-button rectangle over the plot (a mouse zoom) from a to b.
  void DragLeft(QPoint a, QPoint b) {
    QTest::mousePress(&View(), Qt::LeftButton, {}, a);
    QTest::mouseMove(&View(), b);
    QTest::mouseRelease(&View(), Qt::LeftButton, {}, b);
  }
  void DragRight(QPoint a, QPoint b) {
    QTest::mousePress(&View(), Qt::RightButton, {}, a);
    QTest::mouseMove(&View(), b);
    QTest::mouseRelease(&View(), Qt::RightButton, {}, b);
  }
};

QString StepHintTail(int percent) { return QStringLiteral("\nActuellement: %1 %").arg(percent); }

}  // namespace

class MainWindowZoomTest : public QObject {
  Q_OBJECT

 private slots:
  void steps_data() {
    QTest::addColumn<bool>("in");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("percent");
    QTest::newRow("one out") << false << 1 << 95;
    QTest::newRow("18 out reach 10") << false << 18 << 10;
    QTest::newRow("beyond 10 stays") << false << 25 << 10;
    QTest::newRow("one in") << true << 1 << 105;
    QTest::newRow("three in") << true << 3 << 115;
    QTest::newRow("140 in reach 800") << true << 140 << 800;
    QTest::newRow("beyond 800 stays") << true << 150 << 800;
  }
  // Every press applies the engine's percentage: the view, both hints and the chart's
  // description say it, and the bound re-applies it.
  void steps() {
    QFETCH(bool, in);
    QFETCH(int, presses);
    QFETCH(int, percent);
    Window w;
    w.Press(in ? C::ChartZoomPlus : C::ChartZoomMinus, presses);
    QCOMPARE(w.core.CurrentZoom, percent);
    QCOMPARE(w.View().AppliedZoom(), percent);
    QCOMPARE(w.ToolTip(C::ChartZoomPlus), QStringLiteral("Zoom avant") + StepHintTail(percent));
    QCOMPARE(w.ToolTip(C::ChartZoomMinus), QStringLiteral("Zoom arri\u00e8re") + StepHintTail(percent));
    QVERIFY2(w.View().accessibleDescription().endsWith(QStringLiteral("zoom %1 %").arg(percent)),
             qPrintable(w.View().accessibleDescription()));
    // The shown ranges are those of `percent`.
    const chart::ChartRanges data = chart::AutomaticRanges(w.core.series);
    QVERIFY(w.View().ViewState().zoomed);
    QCOMPARE(w.View().ViewState().x, chart::PercentZoom(data.x, percent));
    QCOMPARE(w.View().ViewState().y, chart::PercentZoom(data.y, percent));
  }

  void hintsAtStart() {
    Window w;
    QCOMPARE(w.core.CurrentZoom, 100);
    QCOMPARE(w.View().AppliedZoom(), 100);
    QCOMPARE(w.ToolTip(C::ChartZoomPlus), QStringLiteral("Zoom avant\nActuellement: 100 %"));
    QCOMPARE(w.ToolTip(C::ChartZoomMinus), QStringLiteral("Zoom arri\u00e8re\nActuellement: 100 %"));
    // The engine's hints, in cp1252 with a lone CR, that the tool tips show on two lines.
    QCOMPARE(ZoomHint(C::ChartZoomPlus, w.core.CurrentZoom), std::string("Zoom avant\rActuellement: 100 %"));
    QCOMPARE(ZoomHint(C::ChartZoomMinus, w.core.CurrentZoom), std::string("Zoom arri\xE8re\rActuellement: 100 %"));
    QCOMPARE(ZoomHint(C::ChartZoomReset, w.core.CurrentZoom), std::string("Reset du zoom (\xE0 100 %)"));
    QCOMPARE(w.ToolTip(C::ChartZoomReset), QStringLiteral("Reset du zoom (\u00e0 100 %)"));
    QCOMPARE(w.main.Action(C::ChartZoomMinus)->text(), QStringLiteral("Zoom arri\u00e8re"));
    QVERIFY(w.View().accessibleDescription().endsWith(QStringLiteral("zoom 100 %")));
  }

  // Three "Zoom avant" from their tool button's action: what a screen reader reads of the chart
  // is the percentage the tool tip shows.
  void threeStepsReadAsTheToolBarShowsThem() {
    Window w;
    QVERIFY(w.Show());
    for (int i = 0; i < 3; ++i) w.main.Action(C::ChartZoomPlus)->trigger();
    QVERIFY(w.ToolTip(C::ChartZoomPlus).endsWith(QStringLiteral("115 %")));
    const auto chart = test_support::WithName(test_support::AccessibleTree(&w.main), QStringLiteral("Graphique"));
    QCOMPARE(chart.size(), qsizetype{1});
    QVERIFY2(chart[0].description.endsWith(QStringLiteral("zoom 115 %")), qPrintable(chart[0].description));
  }

  void resetAfterMouseZoomShowsWholeRange() {
    Window w;
    QVERIFY(w.Show());
    w.main.RunCommand(C::ChartZoomPlus);
    w.View().repaint();
    const QRect plot = w.View().LastFrame().plot;
    w.DragLeft(plot.topLeft() + QPoint(20, 20), plot.center());
    QVERIFY(w.View().ViewState().zoomed);
    const chart::ChartRanges whole = chart::AutomaticRanges(w.core.series);
    QVERIFY(w.View().ViewState().x.max - w.View().ViewState().x.min < (whole.x.max - whole.x.min) / 2);
    QCOMPARE(w.View().AppliedZoom(), 105);  // a mouse zoom leaves the percentage alone

    QSignalSpy hints(w.main.Action(C::ChartZoomPlus), &QAction::changed);
    w.main.RunCommand(C::ChartZoomReset);
    QCOMPARE(hints.count(), 1);
    QCOMPARE(w.core.CurrentZoom, 100);
    QCOMPARE(w.View().AppliedZoom(), 100);
    QVERIFY(!w.View().ViewState().zoomed);
    QVERIFY(w.ToolTip(C::ChartZoomPlus).endsWith(QStringLiteral("Actuellement: 100 %")));
    QVERIFY(w.ToolTip(C::ChartZoomMinus).endsWith(QStringLiteral("Actuellement: 100 %")));
    QCOMPARE(w.ToolTip(C::ChartZoomMinus), QStringLiteral("Zoom arri\u00e8re\nActuellement: 100 %"));
    w.View().repaint();
    QCOMPARE(w.View().LastFrame().x, whole.x);
    QCOMPARE(w.View().LastFrame().y, whole.y);
  }

  void percentZoomKeptWhilePointsArrive() {
    Window w;
    chart::test_support::FillLikeCapture(w.core.series, 100, 0.1);
    w.main.RunCommand(C::ChartZoomPlus);
    const chart::ChartViewState zoomed = w.View().ViewState();
    const double last = w.core.series[0].Point(w.core.series[0].Count() - 1).x;
    for (int c = 0; c < series::kSeriesCount; ++c) w.core.series[c].Add(last + 1.0, 500.0, 0);
    QVERIFY(w.Show());
    w.View().repaint();
    QCOMPARE(w.View().LastFrame().x, zoomed.x);
    QCOMPARE(w.View().LastFrame().y, zoomed.y);
  }

  void zoomSwitchOffAndOn() {
    Window w;
    QVERIFY(w.Show());
    w.Press(C::ChartZoomPlus, 4);
    QCOMPARE(w.core.CurrentZoom, 120);

    w.main.ZoomSwitchItem()->trigger();
    QVERIFY(!w.main.ZoomSwitchItem()->isChecked());
    QVERIFY(!w.core.ZoomAndPanAllowed);
    QVERIFY(!w.View().AllowZoom());
    QVERIFY(!w.View().AllowPanning());
    QCOMPARE(w.core.CurrentZoom, 100);
    QCOMPARE(w.View().AppliedZoom(), 100);
    QVERIFY(!w.View().ViewState().zoomed);
    QVERIFY(w.ToolTip(C::ChartZoomPlus).endsWith(QStringLiteral("Actuellement: 100 %")));
    // Mouse zoom and pan are refused.
    w.View().repaint();
    const QRect plot = w.View().LastFrame().plot;
    const QPoint a = plot.topLeft() + QPoint(50, 50), b = a + QPoint(200, 200);
    w.DragLeft(a, b);
    QVERIFY(!w.View().ViewState().zoomed);
    w.DragRight(a, b);
    QVERIFY(!w.View().ViewState().zoomed);

    // Ticked again: allowed again, the zoom unchanged.
    w.main.ZoomSwitchItem()->trigger();
    QVERIFY(w.main.ZoomSwitchItem()->isChecked());
    QVERIFY(w.View().AllowZoom());
    QVERIFY(w.View().AllowPanning());
    QCOMPARE(w.core.CurrentZoom, 100);
    QVERIFY(!w.View().ViewState().zoomed);
    w.DragLeft(a, b);
    QVERIFY(w.View().ViewState().zoomed);
  }

  // A mouse zoom under way when the switch goes off ends there: released after the switch is
  // on again, it zooms nothing.
  void aDragUnderWayEndsWithTheSwitch() {
    Window w;
    QVERIFY(w.Show());
    w.View().repaint();
    const QRect plot = w.View().LastFrame().plot;
    const QPoint a = plot.topLeft() + QPoint(50, 50), b = a + QPoint(200, 200);
    QTest::mousePress(&w.View(), Qt::LeftButton, {}, a);
    QTest::mouseMove(&w.View(), b);
    w.main.ZoomSwitchItem()->trigger();
    w.main.ZoomSwitchItem()->trigger();
    QVERIFY(w.View().AllowZoom());
    QTest::mouseRelease(&w.View(), Qt::LeftButton, {}, b);
    QVERIFY(!w.View().ViewState().zoomed);
  }

  void noDataKeepsAutomaticAxes() {
    Window w(false);
    w.main.RunCommand(C::ChartZoomPlus);
    QCOMPARE(w.core.CurrentZoom, 105);
    QCOMPARE(w.View().AppliedZoom(), 105);
    QVERIFY(!w.View().ViewState().zoomed);
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::MainWindowZoomTest)
#include "tst_frm_main_zoom.moc"
