// The main window on the offscreen platform: its actions, menus, tool bar and panels as the
// engine's command table gives them, the enabling rule read from the real actions, the zoom
// switch, and a capture run from F9 and stopped from F10.
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "common/clock.h"
#include "engine/chart_commands.h"
#include "engine/core.h"
#include "engine/series_plotting.h"
#include "tests/engine/support/scripted_plugin.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/platform/modal_driver.h"
#include "ui/dialogs/dialog_runners.h"
#include "ui/dialogs/frm_input_config.h"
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
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    for (bool capturing : {false, true, false}) {
      main.ActionStatesChanged(capturing);
      for (const CommandInfo& info : kCommands) {
        const bool enabled = main.Action(info.id)->isEnabled();
        if (info.inCapture == InCapture::Off) QCOMPARE(enabled, !capturing);
        else if (info.inCapture == InCapture::OnlyThen) QCOMPARE(enabled, capturing);
        else QVERIFY2(enabled, info.name);  // left alone: still enabled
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

  // Closing with modified data: "Oui", then Annuler in the save dialog keeps the window open
  // and the data unsaved; "Oui" with a name saves them and the window closes.
  void closingWaitsForTheDataToBeSaved() {
    test_support::TempFolder folder;
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    platform.SetDialogParent(&main);
    platform.SetWindowSink(&main);
    int closingSteps = 0;
    main.SetClosingStep([&] { ++closingSteps; });
    core.channels.DataModified = true;
    core.channels.DataFileName = "nouveau.dat";
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    test_support::ModalDriver driver;
    auto yes = [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); };
    driver.ThenOn<QMessageBox>(yes);
    driver.ThenOn<QFileDialog>([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    QVERIFY(!main.close());
    QVERIFY(driver.Done() && !driver.GaveUp());
    QVERIFY(main.isVisible());
    QVERIFY(core.channels.DataModified);
    QCOMPARE(closingSteps, 0);

    const QString chosen = QString::fromStdString(folder.PathOf("mesures.dat"));
    driver.ThenOn<QMessageBox>(yes);
    driver.ThenOn<QFileDialog>([&](QFileDialog* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
      static_cast<QDialog*>(dialog)->accept();
    });
    QVERIFY(main.close());
    QVERIFY(driver.Done() && !driver.GaveUp());
    QVERIFY(!core.channels.DataModified);
    QVERIFY(QFileInfo::exists(chosen));
    QCOMPARE(closingSteps, 1);
  }

  // A click on a legend entry opens the input configuration on that entry's input; the command
  // opens it on the first input.
  void legendClickOpensTheInputItNames() {
    test_support::TempFolder folder;
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    core.channels.SettingsFile = folder.PathOf("velnoris.ini");  // the dialog's placement
    TfmMain main(core, platform);
    platform.SetDialogParent(&main);
    platform.SetWindowSink(&main);
    main.SetInputConfigHandler(
        [&](int channel) { RunInputConfigDialog(core, platform, &main, channel); });
    core.host.ActivePlugin.AnalogCapacity = 64;
    core.host.ActivePlugin.DigitalCapacity = 64;
    for (int c : {2, 5, 70}) {
      core.channels.Inputs[static_cast<std::size_t>(c)].InputEnabled = 1;
      core.channels.Inputs[static_cast<std::size_t>(c)].Caption = "Entr\xE9" "e " + std::to_string(c);
    }
    ReinitSeries(core);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.Chart().repaint();
    const chart::ChartFrame frame = main.Chart().LastFrame();
    QCOMPARE(frame.legendShown, 3);

    test_support::ModalDriver driver;
    for (int i = 0; i < frame.legendShown; ++i) {
      const int channel = frame.entries[static_cast<std::size_t>(i)].channel;
      int opened = -1;
      QString caption;
      driver.ThenOn<TfmInputConfig>([&](TfmInputConfig* dialog) {
        opened = dialog->SelectedChannel();
        caption = dialog->findChild<QLineEdit*>(QStringLiteral("edInputCaption"))->text();
        dialog->reject();
      });
      QTest::mouseClick(&main.Chart(), Qt::LeftButton, {}, frame.entries[static_cast<std::size_t>(i)].box.center());
      QVERIFY(driver.Done() && !driver.GaveUp());
      QCOMPARE(opened, channel);
      QCOMPARE(caption, QStringLiteral("Entr\u00e9" "e %1").arg(channel));
    }
    int opened = -1;
    driver.ThenOn<TfmInputConfig>([&](TfmInputConfig* dialog) {
      opened = dialog->SelectedChannel();
      dialog->reject();
    });
    main.Action(CommandId::ConfigEdit)->trigger();
    QVERIFY(driver.Done() && !driver.GaveUp());
    QCOMPARE(opened, 0);
    QVERIFY(!core.channels.ConfigModified);  // opening on an input is no edit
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
