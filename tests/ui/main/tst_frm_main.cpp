// The main window on the offscreen platform: its actions, menus, tool bar and panels as the
// engine's command table gives them, the enabling rule read from the real actions, the zoom
// switch, and a capture run from F9 and stopped from F10.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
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
#include "tests/support/accessible_tree.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/main/main_window_on_core.h"
#include "tests/ui/platform/modal_driver.h"
#include "ui/dialogs/frm_input_config.h"
#include "ui/main/command_bindings.h"
#include "ui/main/frm_main.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {
namespace {

// Builds a fresh engine core and main window in each slot, drives the window through its actions,
// keys, mouse clicks and close request, then checks both the widgets and the engine state behind
// them. Where the wiring matters, the platform services hand the engine's announcements to the
// window as its sink, and BindCommands ties the window's commands back to the core. The window is
// declared after the platform, clock and core it is built on, so it is destroyed before them.
// Slots that meet a modal dialog queue its answer on a driver first, because the call that opens
// the dialog returns only once it has ended.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Flattens a menu to one list, a separator standing as "-", so that a single comparison checks
  // texts, order and grouping. It is a plain private method, not a slot, so Qt Test does not run
  // it as a test.
  QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
  }

 private slots:
  // Neither BindCommands nor a window sink is set up here: everything checked comes from
  // constructing the window alone.
  void menusAndToolBarInTheirOrder() {
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    const auto menus = main.menuBar()->actions();
    QStringList titles;
    for (QAction* m : menus) titles << m->text();
    // Each with its mnemonic: Alt+F, Alt+E, Alt+C, Alt+A, Alt+D.
    QCOMPARE(titles, (QStringList{"&Fichier", "&Edition", "A&cquisition", "&Affichage", "Ai&de"}));
    // Menus are taken by their place in the bar, counted from 0: 1 is "&Edition", 3 "&Affichage",
    // 4 "Ai&de".
    QCOMPARE(MenuTexts(menus[1]->menu()),
             (QStringList{"Copier en bitmap", "Copier en metafichier", "-", "Options..."}));
    QCOMPARE(MenuTexts(menus[3]->menu()).first(), QStringLiteral("Permettre Zoom et D\u00e9placement"));
    QCOMPARE(MenuTexts(menus[4]->menu()), (QStringList{"Index de l'aide", "-", "A propos..."}));
    QVERIFY(!main.HelpIndexItem()->isEnabled());
    // The 20 includes separators, since MenuTexts gives each of them an entry; adding or removing
    // one changes this count as well as the positions used next.
    QCOMPARE(MenuTexts(menus[0]->menu()).size(), 20);
    // mid(4, 7) takes entries 4 to 10: three exports, the separator at 7, then the three printing
    // entries.
    QCOMPARE(MenuTexts(menus[0]->menu()).mid(4, 7),
             (QStringList{"Exporter en bitmap (BMP)", "Exporter en metafichier (WMF)", "Exporter...", "-",
                          "Configuration imprimante...", "Aper\u00e7u avant impression...", "Imprimer graphique"}));
    QStringList tools;
    // Object names are compared rather than captions, so rewording a caption does not disturb this
    // check of the order.
    for (QAction* a : main.ToolBar()->actions()) tools << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    QCOMPARE(tools, (QStringList{"ActConfigNew", "ActDataOpen", "ActDataSave", "|", "ActChartPrint", "|",
                                 "ActShowFormOptions", "ActConfigEdit", "|", "ActAlarmResetCount", "|",
                                 "ActChartZoomMinus", "ActChartZoomPlus", "ActChartZoomReset", "|",
                                 "ActCaptureStart", "ActCaptureStop", "ActCaptureRunTest", "|", "ActClose"}));
    QCOMPARE(main.ToolBar()->height(), 29);
    // Only commands whose table entry names an icon must have one; the command's name is printed
    // if its icon is missing.
    for (const CommandInfo& info : kCommands) {
      if (info.icon != CommandIcon::None) QVERIFY2(!main.Action(info.id)->icon().isNull(), info.name);
    }
    QCOMPARE(main.Action(CommandId::CaptureStart)->shortcut(), QKeySequence(Qt::Key_F9));
    QCOMPARE(main.Action(CommandId::ChartZoomPlus)->toolTip(), QStringLiteral("Zoom avant\nActuellement: 100 %"));
  }

  // The capturing state is announced to the window directly, without running a capture, so the
  // rule is tested apart from the capture loop.
  void enablingRuleInBothStates() {
    // What each action does in a capture, written out from the program's documentation, apart
    // from the command table the window is built from: "off" is disabled while capturing,
    // "stop" is enabled only then, "on" stays enabled.
    const std::vector<std::pair<const char*, const char*>> rule = {
        {"ActConfigNew", "off"}, {"ActConfigOpen", "off"}, {"ActConfigSave", "off"},
        {"ActConfigSaveAs", "off"}, {"ActConfigEdit", "off"}, {"ActDataOpen", "off"},
        {"ActDataInsert", "off"}, {"ActDataSave", "off"}, {"ActDataSaveAs", "off"},
        {"ActChartExportBitmap", "off"}, {"ActChartExportMetafile", "off"}, {"ActChartExport", "off"},
        {"ActChartPrintPreview", "off"},
        {"ActPrinterSetup", "off"}, {"ActChartPrint", "off"},
        {"ActChartCopyToClipboardBitmap", "on"}, {"ActChartCopyToClipboardMetafile", "on"},
        {"ActChartZoomPlus", "on"}, {"ActChartZoomMinus", "on"}, {"ActChartZoomReset", "on"},
        {"ActChartClearAll", "on"}, {"ActChartReinitSeries", "off"}, {"ActAlarmResetCount", "on"},
        {"ActCaptureStart", "off"}, {"ActCaptureStop", "stop"}, {"ActCaptureRunTest", "off"},
        {"ActCaptureDoResetHard", "on"}, {"ActShowHardwareInterface", "off"},
        {"ActShowFormOptions", "off"}, {"ActShowPluginsList", "off"}, {"ActShowFormAbout", "off"},
        {"ActClose", "off"}, {"ActPluginGetInputsLabel", "on"},
        {"ActChartExport", "off"}, {"ActChartPrintPreview", "off"},
    };
    // Finds a command by its name in the engine's table. A name in the rule that the table lacks
    // gives nullopt, and the loop below then fails with that name instead of reading some other
    // action.
    auto idOf = [](const std::string& name) -> std::optional<CommandId> {
      for (const CommandInfo& info : kCommands)
        if (name == info.name) return info.id;
      return std::nullopt;
    };
    // Every command of the window has its line here, so a new one says how it behaves.
    for (const CommandInfo& info : kCommands) {
      // One side is made a std::string so that the characters are compared; two const char
      // pointers would compare addresses.
      const bool listed = std::any_of(rule.begin(), rule.end(), [&](const auto& r) { return info.name == std::string(r.first); });
      QVERIFY2(listed, info.name);
    }
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    // The third pass returns to "not capturing", which shows that the end of a capture restores
    // the actions and not just that their first state was right.
    for (bool capturing : {false, true, false}) {
      main.ActionStatesChanged(capturing);
      for (const auto& [name, inCapture] : rule) {
        const std::optional<CommandId> id = idOf(name);
        QVERIFY2(id.has_value(), name);
        const bool enabled = main.Action(*id)->isEnabled();
        // Translates the rule's word into the expected state. While capturing, "off" gives false
        // and "stop" gives true; when not capturing the two swap. Any other word counts as "on",
        // so a misspelt one would expect an action that stays enabled.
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
    BindCommands(main, core, platform);
    // From here the platform passes the engine's announcements to this window, which is how a
    // change made in the core reaches its widgets.
    platform.SetWindowSink(&main);
    // One step adds 5 points, so 100 becomes 105. Starting away from 100 also matters below:
    // otherwise the return to 100 when the switch is unticked could not be seen.
    main.RunCommand(CommandId::ChartZoomPlus);
    QCOMPARE(core.CurrentZoom, 105);
    QCOMPARE(main.Action(CommandId::ChartZoomPlus)->toolTip(), QStringLiteral("Zoom avant\nActuellement: 105 %"));
    main.ZoomSwitchItem()->trigger();
    QVERIFY(!main.ZoomSwitchItem()->isChecked());
    QCOMPARE(core.CurrentZoom, 100);
    QVERIFY(!main.Chart().AllowZoom() && !main.Chart().AllowPanning());
    for (CommandId c : {CommandId::ChartZoomPlus, CommandId::ChartZoomMinus, CommandId::ChartZoomReset})
      QVERIFY(!main.Action(c)->isEnabled());
    // Ticking again gives zoom and panning back but not the old percentage: it stays at 100, not
    // 105.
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
    // Covers panels 0 to 4; the window has a sixth, index 5, whose width is not fixed here.
    const int widths[] = {24, 90, 100, 100, 100};
    for (int i = 0; i < 5; ++i) QCOMPARE(main.Panel(i)->width(), widths[i]);
    QCOMPARE(main.Panel(0)->alignment(), Qt::AlignCenter);
    // The text is set in the core and read back from the label, so this checks the path from the
    // engine through the sink to the panel.
    core.statusPanels.Set(StatusPanel::Alarms, "Alarmes : 3 (1)");
    QCOMPARE(main.Panel(3)->text(), QStringLiteral("Alarmes : 3 (1)"));
    QCOMPARE(main.windowTitle(), QStringLiteral("Acquisition de donn\u00e9es A / D"));
    // Engine text is cp1252, where \xE9 is the accented e, and the window must turn it into
    // Unicode. The literal is cut after \xE9 because a hex escape takes in every hex digit that
    // follows, and the next letter, "e", is one.
    platform.WindowCaptionChanged("Acquisition de donn\xE9" "es A / D - essai.dat");
    QCOMPARE(main.windowTitle(), QStringLiteral("Acquisition de donn\u00e9es A / D - essai.dat"));
  }

  // At the window's first size a long capture-state text is cut; its tip holds it whole.
  void aCutCaptureStateIsWholeInItsTip() {
    test_support::MainWindowOnCore w;
    w.main.show();
    const std::string text =
        "Acquisition en cours (Stop = F10)... - publication : Le broker mqtt://127.0.0.1:1883 est "
        "injoignable (connexion refus\xE9" "e), 3 mesure(s) non publi\xE9" "e(s)";
    w.core.statusPanels.Set(StatusPanel::CaptureState, text);
    auto* panel = w.main.findChild<QLabel*>(QStringLiteral("pnl5"));
    QVERIFY(panel != nullptr);
    // Makes sure the case is real: the text must be wider than the panel at this size, or the tool
    // tip check would prove nothing about cut text.
    QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) > panel->contentsRect().width());
    QCOMPARE(panel->toolTip(), panel->text());
    // The end of the message is the part that gets cut, and it also holds accented letters, so
    // this checks completeness and conversion together.
    QVERIFY(panel->toolTip().endsWith(QStringLiteral("non publi\u00e9e(s)")));
  }

  // What a screen reader reads, walking the window's accessible tree: each status panel by what
  // it shows, its purpose as its description; the chart with the zoom the tool bar shows; the
  // tool buttons with the key of their command; the menus with their mnemonics.
  void aScreenReaderReadsWhatIsShown() {
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    BindCommands(main, core, platform);
    platform.SetWindowSink(&main);
    main.show();
    // Waits for the window to be active, not just exposed, because the Alt+F sent at the end needs
    // a window that takes keyboard input.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    core.statusPanels.Set(StatusPanel::Alarms, "Alarmes : 3 (1)");
    core.statusPanels.Set(StatusPanel::CaptureState, "En attente (Start = F9)...");
    core.statusPanels.Set(StatusPanel::Ports, "LPT1,COM2");

    using test_support::AccessibleTree;
    using test_support::WithDescription;
    using test_support::WithName;
    struct Panel {
      const char* purpose;
      QString shown;
    };
    const Panel panels[] = {{"Alarmes", QStringLiteral("Alarmes : 3 (1)")},
                            {"Etat de l'acquisition", QStringLiteral("En attente (Start = F9)...")},
                            {"Ports", QStringLiteral("LPT1,COM2")}};
    auto tree = AccessibleTree(&main);
    for (const Panel& panel : panels) {
      // Searches by purpose, which stays the same, then checks the name, which changes with the
      // state shown. Exactly one match is required, so two panels cannot share a purpose.
      const auto found = WithDescription(tree, QString::fromUtf8(panel.purpose));
      QCOMPARE(found.size(), qsizetype{1});
      QCOMPARE(found[0].name, panel.shown);
      QCOMPARE(found[0].role, QAccessible::StaticText);
    }

    // The chart says the zoom the engine holds, as the hints of the tool bar do.
    main.RunCommand(CommandId::ChartZoomPlus);
    // Two steps, 100 to 105 to 110, so the percentage read cannot be mistaken for the starting
    // one.
    main.RunCommand(CommandId::ChartZoomPlus);
    QCOMPARE(core.CurrentZoom, 110);
    QVERIFY(main.Action(CommandId::ChartZoomPlus)->toolTip().endsWith(QStringLiteral("110 %")));
    // The tree is walked again after the zoom commands, so the description compared is the current
    // one.
    auto chart = WithName(AccessibleTree(&main), QStringLiteral("Graphique"));
    QCOMPARE(chart.size(), qsizetype{1});
    QVERIFY2(chart[0].description.contains(QStringLiteral("zoom 110 %")), qPrintable(chart[0].description));
    main.RunCommand(CommandId::ChartZoomReset);
    chart = WithName(AccessibleTree(&main), QStringLiteral("Graphique"));
    QVERIFY2(chart[0].description.contains(QStringLiteral("zoom 100 %")), qPrintable(chart[0].description));

    // Tool tips name the key; a command without one keeps its caption alone.
    QCOMPARE(main.Action(CommandId::CaptureStart)->toolTip(), QStringLiteral("D\u00e9marrer acquisition (F9)"));
    QCOMPARE(main.Action(CommandId::CaptureStop)->toolTip(), QStringLiteral("Arr\u00eater acquisition (F10)"));
    QCOMPARE(main.Action(CommandId::DataSave)->toolTip(), QStringLiteral("Sauver fichier de donn\u00e9" "es (Ctrl+S)"));
    QCOMPARE(main.Action(CommandId::Close)->toolTip(), QStringLiteral("Quitter"));
    tree = AccessibleTree(&main);
    // Several nodes may bear this caption, a menu entry as well as a button. It is enough that one
    // of them has both the button role and the tip with the key, hence the OR over all matches.
    bool startButtonRead = false;
    for (const auto& node : WithName(tree, QStringLiteral("D\u00e9marrer acquisition")))
      startButtonRead |= node.role == QAccessible::Button &&
                         node.description == QStringLiteral("D\u00e9marrer acquisition (F9)");
    QVERIFY(startButtonRead);

    // The menus are read without their marker; Alt+F opens "Fichier".
    for (const char* title : {"Fichier", "Edition", "Acquisition", "Affichage", "Aide"})
      QVERIFY2(!WithName(tree, QString::fromLatin1(title)).isEmpty(), title);
    QTest::keyClick(&main, Qt::Key_F, Qt::AltModifier);
    // The popup may open only after further events, so this retries for a while instead of testing
    // once.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QCOMPARE(open, main.menuBar()->actions().at(0)->menu());
    // Closes the popup before the window is destroyed, so that no open menu outlives the test.
    open->close();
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
    // Counts the closings that really go through: it must stay 0 after the cancelled attempt and
    // reach 1, not 2, after the successful one.
    main.SetClosingStep([&] { ++closingSteps; });
    // The modified state is set by hand, which is enough to make closing ask its question; no
    // capture is needed.
    core.documents.DataModified = true;
    core.documents.DataFileName = "nouveau.dat";
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    test_support::ModalDriver driver;
    auto yes = [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); };
    // Answers are queued in the order the dialogs appear: the question first, then the save dialog
    // it leads to.
    driver.ThenOn<QMessageBox>(yes);
    driver.ThenOn<QFileDialog>([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    // close() returns false when the window refuses to close. Both dialogs run inside this call.
    QVERIFY(!main.close());
    QVERIFY(driver.Done() && !driver.GaveUp());
    QVERIFY(main.isVisible());
    QVERIFY(core.documents.DataModified);
    QCOMPARE(closingSteps, 0);

    const QString chosen = QString::fromStdString(folder.PathOf("mesures.dat"));
    // The cancelled attempt left the data modified, so closing asks again and needs a second pair
    // of answers.
    driver.ThenOn<QMessageBox>(yes);
    driver.ThenOn<QFileDialog>([&](QFileDialog* dialog) {
      // "fileNameEdit" is the object name of the name field in Qt's own file dialog; a native
      // dialog would have no such child.
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
      // QFileDialog declares accept() protected, so it is called through QDialog, where it is
      // public. The call is virtual and still runs the file dialog's own version.
      static_cast<QDialog*>(dialog)->accept();
    });
    QVERIFY(main.close());
    QVERIFY(driver.Done() && !driver.GaveUp());
    QVERIFY(!core.documents.DataModified);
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
    core.paths.SettingsFile = folder.PathOf("velnoris.ini");  // the dialog's placement
    TfmMain main(core, platform);
    platform.SetDialogParent(&main);
    platform.SetWindowSink(&main);
    BindCommands(main, core, platform);
    core.host.ActivePlugin.AnalogCapacity = 64;
    core.host.ActivePlugin.DigitalCapacity = 64;
    // The channels are not contiguous and lie on both sides of 64, so a legend position can never
    // pass for a channel number: position 0, 1 or 2 is none of 2, 5 and 70.
    for (int c : {2, 5, 70}) {
      core.channels.Inputs[static_cast<std::size_t>(c)].InputEnabled = 1;
      core.channels.Inputs[static_cast<std::size_t>(c)].Caption = "Entr\xE9" "e " + std::to_string(c);
    }
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Paints at once, so that LastFrame describes a legend with these three inputs and its boxes
    // can be clicked.
    main.Chart().repaint();
    const chart::ChartFrame frame = main.Chart().LastFrame();
    QCOMPARE(frame.legendShown, 3);

    test_support::ModalDriver driver;
    for (int i = 0; i < frame.legendShown; ++i) {
      // The expected channel is read from the painted entry, so the test does not depend on the
      // order of the legend.
      const int channel = frame.entries[static_cast<std::size_t>(i)].channel;
      // -1 is no channel, so a dialog that never opened cannot pass the comparison below.
      int opened = -1;
      QString caption;
      driver.ThenOn<TfmInputConfig>([&](TfmInputConfig* dialog) {
        opened = dialog->SelectedChannel();
        caption = dialog->findChild<QLineEdit*>(QStringLiteral("edInputCaption"))->text();
        dialog->reject();
      });
      // The handler is queued before this click, which returns only after the dialog it opens has
      // been rejected.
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
    QVERIFY(!core.documents.ConfigModified);  // opening on an input is no edit
  }

  // F9 runs a capture inside its command; F10, dispatched during the capture's wait, ends it.
  // A plug-in message of a capture shows on a line of its own above the six panels (which keep
  // their widths), without a box; the next capture starts without it.
  void pluginMessageOfACaptureShowsAboveThePanels() {
    test_support::MainWindowOnCore w;
    w.main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.main));
    // Lets pending layout work finish, so that the width kept next is the settled one.
    QCoreApplication::processEvents();
    const int panel5 = w.main.Panel(5)->width();
    QVERIFY(!w.main.PluginMessageBar()->isVisible());
    // The message is cp1252 with a lone CR; the window shows it on one line, the CR turned into a
    // space and a prefix added.
    w.platform.PluginMessageNoted("Conversion hors d\xE9lai\r(r\xE9p\xE9t\xE9 4 fois)");
    QTRY_VERIFY(w.main.PluginMessageBar()->isVisible());
    QCOMPARE(w.main.PluginMessagePanel()->text(),
             QStringLiteral("Message du plugin : Conversion hors d\u00e9lai (r\u00e9p\u00e9t\u00e9 4 fois)"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The bar's appearance may still have layout events waiting; the width is compared only once
    // they have run.
    QCoreApplication::processEvents();
    QCOMPARE(w.main.Panel(5)->width(), panel5);
    // Announcing a capture is what clears the old message, so no real capture is needed to check
    // it.
    w.main.ActionStatesChanged(true);
    QVERIFY(!w.main.PluginMessageBar()->isVisible());
  }

  void captureFromF9StoppedByF10() {
    QtPlatformServices platform;
    SystemClock clock;  // the capture's wait is measured on it
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    BindCommands(main, core, platform);
    platform.SetWindowSink(&main);
    auto plugin = test_support::InstallScriptedPlugin(core, 2, 2);
    core.settings.CaptureInterval = 10;
    core.settings.ChartInsertMarkerOnStartCapture = false;
    core.channels.Inputs[0].InputEnabled = 1;
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool stopEnabledDuringCapture = false;
    // Called from inside the running capture with the number of the read. The fifth read is early
    // enough to keep the test short, yet proves that the loop was under way.
    plugin->onRead = [&](int read) {
      if (read == 5) {
        stopEnabledDuringCapture = main.Action(CommandId::CaptureStop)->isEnabled();
        // The key is posted through a zero timer, not sent from within the read, so it arrives
        // when the capture's wait handles events, as a user's key would.
        QTimer::singleShot(0, &main, [&main] { QTest::keyClick(&main, Qt::Key_F10); });
      }
      // Without this a lost F10 would leave the test running for ever. The cap does not hide the
      // loss: it acts after 1000 reads, and the check below demands fewer than 1000.
      if (read > 1000) core.capture.CaptureStopRequested = true;  // a cap, should F10 be lost
    };
    // Returns only when the capture has ended, since the capture runs inside the command; the
    // checks can therefore follow without waiting.
    QTest::keyClick(&main, Qt::Key_F9);
    QVERIFY(stopEnabledDuringCapture);
    QVERIFY(!core.capture.CaptureRunning);
    QVERIFY(plugin->reads >= 5 && plugin->reads < 1000);
    // Input 0 is the only one enabled here, and each read must have added exactly one point to its
    // series, with none lost when F10 stops the capture.
    QCOMPARE(core.series[0].Count(), static_cast<std::size_t>(plugin->reads));
    QVERIFY(main.Action(CommandId::CaptureStart)->isEnabled());
    QVERIFY(!main.Action(CommandId::CaptureStop)->isEnabled());
  }
};

}  // namespace
}  // namespace velnoris

// Creates the QApplication that widgets need, then runs every private slot as a test.
QTEST_MAIN(velnoris::MainWindowTest)
#include "tst_frm_main.moc"
