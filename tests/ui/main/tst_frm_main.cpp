// The main window on the offscreen platform: its actions, menus, tool bar and panels as the
// engine's command table gives them, the enabling rule read from the real actions, the zoom
// switch, and a capture run from F9 and stopped from F10.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "common/clock.h"
#include "engine/chart_commands.h"
#include "engine/core.h"
#include "engine/series_plotting.h"
#include "tests/engine/support/scripted_plugin.h"
#include "tests/support/fake_clock.h"
#include "ui/main/frm_main.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {
namespace {

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
  }

 private slots:
  void menusAndToolBarInTheirOrder() {
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    const auto menus = main.menuBar()->actions();
    QStringList titles;
    for (QAction* m : menus) titles << m->text();
    QCOMPARE(titles, (QStringList{"Fichier", "Edition", "Acquisition", "Affichage", "Aide"}));
    QCOMPARE(MenuTexts(menus[1]->menu()),
             (QStringList{"Copier en bitmap", "Copier en metafichier", "-", "Options..."}));
    QCOMPARE(MenuTexts(menus[3]->menu()).first(), QStringLiteral("Permettre Zoom et D\u00e9placement"));
    QCOMPARE(MenuTexts(menus[4]->menu()), (QStringList{"Index de l'aide", "-", "A propos..."}));
    QVERIFY(!main.HelpIndexItem()->isEnabled());
    QCOMPARE(MenuTexts(menus[0]->menu()).size(), 18);
    QStringList tools;
    for (QAction* a : main.ToolBar()->actions()) tools << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    QCOMPARE(tools, (QStringList{"ActConfigNew", "ActDataOpen", "ActDataSave", "|", "ActChartPrint", "|",
                                 "ActShowFormOptions", "ActConfigEdit", "|", "ActAlarmResetCount", "|",
                                 "ActChartZoomMinus", "ActChartZoomPlus", "ActChartZoomReset", "|",
                                 "ActCaptureStart", "ActCaptureStop", "ActCaptureRunTest", "|", "ActClose"}));
    QCOMPARE(main.ToolBar()->height(), 29);
    for (const CommandInfo& info : kCommands) {
      if (info.icon != CommandIcon::None) QVERIFY2(!main.Action(info.id)->icon().isNull(), info.name);
    }
    QCOMPARE(main.Action(CommandId::CaptureStart)->shortcut(), QKeySequence(Qt::Key_F9));
    QCOMPARE(main.Action(CommandId::ChartZoomPlus)->toolTip(), QStringLiteral("Zoom avant\nActuellement: 100 %"));
  }

  void enablingRuleInBothStates() {
    // What each action does in a capture, written out from the program's documentation, apart
    // from the command table the window is built from: "off" is disabled while capturing,
    // "stop" is enabled only then, "on" stays enabled.
    const std::vector<std::pair<const char*, const char*>> rule = {
        {"ActConfigNew", "off"}, {"ActConfigOpen", "off"}, {"ActConfigSave", "off"},
        {"ActConfigSaveAs", "off"}, {"ActConfigEdit", "off"}, {"ActDataOpen", "off"},
        {"ActDataInsert", "off"}, {"ActDataSave", "off"}, {"ActDataSaveAs", "off"},
        {"ActChartExportBitmap", "off"}, {"ActChartExportMetafile", "off"},
        {"ActPrinterSetup", "off"}, {"ActChartPrint", "off"},
        {"ActChartCopyToClipboardBitmap", "on"}, {"ActChartCopyToClipboardMetafile", "on"},
        {"ActChartZoomPlus", "on"}, {"ActChartZoomMinus", "on"}, {"ActChartZoomReset", "on"},
        {"ActChartClearAll", "on"}, {"ActChartReinitSeries", "off"}, {"ActAlarmResetCount", "on"},
        {"ActCaptureStart", "off"}, {"ActCaptureStop", "stop"}, {"ActCaptureRunTest", "off"},
        {"ActCaptureDoResetHard", "on"}, {"ActShowHardwareInterface", "off"},
        {"ActShowFormOptions", "off"}, {"ActShowPluginsList", "off"}, {"ActShowFormAbout", "off"},
        {"ActClose", "off"}, {"ActPluginGetInputsLabel", "on"},
    };
    auto idOf = [](const std::string& name) -> std::optional<CommandId> {
      for (const CommandInfo& info : kCommands)
        if (name == info.name) return info.id;
      return std::nullopt;
    };
    // Every command of the window has its line here, so a new one says how it behaves.
    for (const CommandInfo& info : kCommands) {
      const bool listed = std::any_of(rule.begin(), rule.end(), [&](const auto& r) { return info.name == std::string(r.first); });
      QVERIFY2(listed, info.name);
    }
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    for (bool capturing : {false, true, false}) {
      main.ActionStatesChanged(capturing);
      for (const auto& [name, inCapture] : rule) {
        const std::optional<CommandId> id = idOf(name);
        QVERIFY2(id.has_value(), name);
        const bool enabled = main.Action(*id)->isEnabled();
        const bool expected = std::string(inCapture) == "off"    ? !capturing
                              : std::string(inCapture) == "stop" ? capturing
                                                                 : true;
        QVERIFY2(enabled == expected, qPrintable(QStringLiteral("%1 while %2capturing").arg(name, capturing ? "" : "not ")));
      }
    }
  }

  void zoomSwitchFollowsItsTick() {
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    platform.SetWindowSink(&main);
    main.RunCommand(CommandId::ChartZoomPlus);
    QCOMPARE(core.CurrentZoom, 105);
    QCOMPARE(main.Action(CommandId::ChartZoomPlus)->toolTip(), QStringLiteral("Zoom avant\nActuellement: 105 %"));
    main.ZoomSwitchItem()->trigger();
    QVERIFY(!main.ZoomSwitchItem()->isChecked());
    QCOMPARE(core.CurrentZoom, 100);
    QVERIFY(!main.Chart().AllowZoom() && !main.Chart().AllowPanning());
    for (CommandId c : {CommandId::ChartZoomPlus, CommandId::ChartZoomMinus, CommandId::ChartZoomReset})
      QVERIFY(!main.Action(c)->isEnabled());
    main.ZoomSwitchItem()->trigger();
    QVERIFY(main.Chart().AllowZoom() && main.Chart().AllowPanning());
    QVERIFY(main.Action(CommandId::ChartZoomReset)->isEnabled());
    QCOMPARE(core.CurrentZoom, 100);
  }

  void panelsAndTitleFollowTheCore() {
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    platform.SetWindowSink(&main);
    const int widths[] = {24, 90, 100, 100, 100};
    for (int i = 0; i < 5; ++i) QCOMPARE(main.Panel(i)->width(), widths[i]);
    QCOMPARE(main.Panel(0)->alignment(), Qt::AlignCenter);
    core.SetStatusPanel(StatusPanel::Alarms, "Alarmes : 3 (1)");
    QCOMPARE(main.Panel(3)->text(), QStringLiteral("Alarmes : 3 (1)"));
    QCOMPARE(main.windowTitle(), QStringLiteral("Acquisition de donn\u00e9es A / D"));
    platform.WindowCaptionChanged("Acquisition de donn\xE9" "es A / D - essai.dat");
    QCOMPARE(main.windowTitle(), QStringLiteral("Acquisition de donn\u00e9es A / D - essai.dat"));
  }

  // F9 runs a capture inside its command; F10, dispatched during the capture's wait, ends it.
  void captureFromF9StoppedByF10() {
    QtPlatformServices platform;
    SystemClock clock;  // the capture's wait is measured on it
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    platform.SetWindowSink(&main);
    auto plugin = test_support::InstallScriptedPlugin(core, 2, 2);
    core.settings.CaptureInterval = 10;
    core.settings.ChartInsertMarkerOnStartCapture = false;
    core.channels.Inputs[0].InputEnabled = 1;
    ReinitSeries(core);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool stopEnabledDuringCapture = false;
    plugin->onRead = [&](int read) {
      if (read == 5) {
        stopEnabledDuringCapture = main.Action(CommandId::CaptureStop)->isEnabled();
        QTimer::singleShot(0, &main, [&main] { QTest::keyClick(&main, Qt::Key_F10); });
      }
      if (read > 1000) core.channels.CaptureStopRequested = true;  // a cap, should F10 be lost
    };
    QTest::keyClick(&main, Qt::Key_F9);
    QVERIFY(stopEnabledDuringCapture);
    QVERIFY(!core.channels.CaptureRunning);
    QVERIFY(plugin->reads >= 5 && plugin->reads < 1000);
    QCOMPARE(core.series[0].Count(), static_cast<std::size_t>(plugin->reads));
    QVERIFY(main.Action(CommandId::CaptureStart)->isEnabled());
    QVERIFY(!main.Action(CommandId::CaptureStop)->isEnabled());
  }
};

}  // namespace
}  // namespace velnoris

QTEST_MAIN(velnoris::MainWindowTest)
#include "tst_frm_main.moc"
