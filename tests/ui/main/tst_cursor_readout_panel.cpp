// The cursor readout in the main window and a zoomed chart during a capture: the panel below
// the chart reads out the inputs under the mouse on an opened file and while a capture runs (its
// text is what a screen reader reads), and a zoom made during a capture follows the capture
// until the zoom is back at 100 %, when the view is the automatic one again.
#include <QAccessible>
#include <QLabel>
#include <QtTest>

#include "common/clock.h"
#include "engine/core.h"
#include "engine/cursor_readout.h"
#include "engine/data_files.h"
#include "engine/series_plotting.h"
#include "tests/engine/support/scripted_plugin.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "ui/main/command_bindings.h"
#include "ui/main/cursor_readout_panel.h"
#include "ui/main/frm_main.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {
namespace {

constexpr double kSecond = 1.0 / 86400.0;

// The pixel of the chart whose time is `t`, in the middle of the lane of `lane`.
QPoint PixelOf(const chart::ChartFrame& f, double t, double stored) {
  return QPoint(static_cast<int>(std::lround(f.plot.left() + (t - f.x.min) / f.DaysPerPixel())),
                static_cast<int>(std::lround(f.plot.bottom() - (stored - f.y.min) / f.UnitsPerPixel())));
}

QString AccessibleName(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

class ReadoutPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void readsAnOpenedFile() {
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    BindCommands(main, core, platform);
    platform.SetWindowSink(&main);
    core.host.ActivePlugin.AnalogCapacity = 64;
    core.host.ActivePlugin.DigitalCapacity = 64;
    ReadDataFile(core, VELNORIS_TEST_DIR "/../../engine/readout_fixtures/three_inputs.dat", true);
    main.resize(900, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    chart::ChartView& view = main.Chart();
    view.repaint();
    CursorReadoutPanel& panel = main.ReadoutPanel();
    const QString idle = panel.Text();
    QVERIFY(!idle.isEmpty());
    const double t = core.series[0].Point(0).x + 1.5 * kSecond;
    // Over Débit's trace (lane 2, 0.125 above it): Débit first, highlighted.
    QTest::mouseMove(&view, PixelOf(view.LastFrame(), t, 2.125));
    const QString time = QString::fromStdString(FormatReadoutTime(view.CursorState().time));
    QCOMPARE(panel.Text(), time + QStringLiteral("\nD\u00e9bit : 0.125    Pression : 1.500    Vanne : 0"));
    QCOMPARE(AccessibleName(panel.Label()), panel.Text());
    QCOMPARE(view.HighlightedChannel(), 3);
    QVERIFY(std::abs(view.CursorState().time - t) <= view.LastFrame().DaysPerPixel());
    // The value axis reads Débit's values over its lane.
    QCOMPARE(view.ShownLaneScale().lane, 2);
    QVERIFY(!view.ShownLaneScale().digital);
    const QRect axis(QPoint(view.LastFrame().target.left() + 2, view.LastFrame().plot.top()),
                     QPoint(view.LastFrame().plot.left() - 2, view.LastFrame().plot.bottom()));
    const QImage overDebit = view.grab(axis).toImage();
    // Over the digital trace: it comes first, the axis shows its two states.
    QTest::mouseMove(&view, PixelOf(view.LastFrame(), t, 1.05));
    QVERIFY(panel.Text().section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("Vanne : 0")));
    QCOMPARE(view.HighlightedChannel(), 64);
    QCOMPARE(view.ShownLaneScale().lane, 1);
    QVERIFY(view.ShownLaneScale().digital);
    QVERIFY(view.grab(axis).toImage() != overDebit);
    // Before the first point: the dash.
    main.RunCommand(CommandId::ChartZoomMinus);  // the automatic range plus 5 % each end: room left of the first point
    view.repaint();
    QTest::mouseMove(&view, QPoint(view.LastFrame().plot.left() + 2, view.LastFrame().plot.center().y()));
    QVERIFY(panel.Text().contains(QStringLiteral("Pression : \u2014")));
    QCOMPARE(view.HighlightedChannel(), -1);
    // Out of the plot: the idle text, nothing highlighted.
    QTest::mouseMove(&view, view.LastFrame().legend.center());
    QCOMPARE(panel.Text(), idle);
    QCOMPARE(view.ShownLaneScale().lane, 0);  // the lanes as before
    QCOMPARE(view.HighlightedChannel(), -1);
    QCOMPARE(AccessibleName(panel.Label()), idle);
  }

  // F9 runs the capture; the test acts from the plug-in's reads, between two ticks.
  void zoomDuringACaptureFollowsItAndTheReadoutToo() {
    test_support::TempFolder records;  // outlives the core, whose record writer may still write
    QtPlatformServices platform;
    SystemClock clock;  // the capture's wait is measured on it
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    BindCommands(main, core, platform);
    platform.SetWindowSink(&main);
    auto plugin = test_support::InstallScriptedPlugin(core, 2, 2);
    core.paths.RecordsDir = records.Path();  // the records of the capture's alarms go there
    core.settings.CaptureInterval = 5;
    core.settings.ChartMaxPoints = 20;
    core.settings.ChartInsertMarkerOnStartCapture = false;
    core.channels.Inputs[0].InputEnabled = 1;
    core.channels.Inputs[64].InputEnabled = 1;
    core.channels.Inputs[0].Caption = "Tension";
    core.channels.Inputs[64].Caption = "Porte";
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
    main.resize(900, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    chart::ChartView& view = main.Chart();
    const series::Series& s0 = core.series[0];
    double span = 0, lead = 0;
    bool followed = true, notBlank = true, automaticAtEnd = false;
    QString firstReadout, laterReadout;
    QStringList failures;
    plugin->onRead = [&](int read) {
      plugin->analog[0] = 0.25 + 0.01 * (read % 50);
      if (read == 5) {
        main.RunCommand(CommandId::ChartZoomPlus);
        main.RunCommand(CommandId::ChartZoomPlus);
        view.repaint();
        span = view.LastFrame().x.max - view.LastFrame().x.min;
        lead = s0.Point(s0.Count() - 1).x - view.LastFrame().x.max;
        QTest::mouseMove(&view, view.LastFrame().plot.center());
        firstReadout = main.ReadoutPanel().Text();
      } else if (read > 5 && read <= 60 && read % 5 == 0) {
        view.repaint();
        const chart::ChartFrame& f = view.LastFrame();
        if (!view.ViewState().zoomed || std::abs(f.x.max - f.x.min - span) > span * 1e-6 ||
            std::abs(s0.Point(s0.Count() - 1).x - f.x.max - lead) > span * 1e-6) {
          followed = false;
          failures << QString::number(read);
        }
        if (f.pointsVisited == 0) notBlank = false;
        laterReadout = main.ReadoutPanel().Text();
      } else if (read == 65) {
        main.RunCommand(CommandId::ChartZoomMinus);
        main.RunCommand(CommandId::ChartZoomMinus);  // back at 100 %
      } else if (read == 75) {
        view.repaint();
        // Automatic, on whole columns while the capture runs: the newest point in the last
        // column, the oldest shown.
        const chart::ChartFrame& f = view.LastFrame();
        const double column = (f.x.max - f.x.min) / (f.plot.width() - 1);
        const double newest = s0.Point(s0.Count() - 1).x;
        automaticAtEnd = !view.ViewState().zoomed && core.CurrentZoom == 100 && f.x.max >= newest &&
                         f.x.max < newest + column && f.x.min <= s0.Point(0).x;
        core.capture.CaptureStopRequested = true;
      }
      if (read > 1000) core.capture.CaptureStopRequested = true;  // a cap, should a stop be lost
    };
    QTest::keyClick(&main, Qt::Key_F9);
    QVERIFY(plugin->reads >= 75 && plugin->reads < 1000);
    QVERIFY2(followed, qPrintable(failures.join(QLatin1Char(' '))));
    QVERIFY(notBlank);
    QVERIFY(automaticAtEnd);
    // The readout followed the capture under a still mouse: the time under it moved on.
    for (const QString& readout : {firstReadout, laterReadout}) {
      QVERIFY2(readout.contains(QStringLiteral("Tension : 0.")) && readout.contains(QStringLiteral("Porte : 0")),
               qPrintable(readout));
    }
    QVERIFY(firstReadout.section(QLatin1Char('\n'), 0, 0) != laterReadout.section(QLatin1Char('\n'), 0, 0));
  }
};

}  // namespace
}  // namespace velnoris

QTEST_MAIN(velnoris::ReadoutPanelTest)
#include "tst_cursor_readout_panel.moc"
