// How the main window shows the two dialogs: the input configuration backed up, placed where it
// was last time, modal, its placement saved, and gone afterwards; the options dialog modal, with
// the plug-in of before back after Escape. Message boxes raised meanwhile stand over the dialog.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <string>

#include "common/paths.h"
#include "engine/channel_model.h"
#include "engine/core.h"
#include "engine/plugin_activation.h"
#include "host/plugin_registry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/platform/modal_driver.h"
#include "ui/dialogs/dialog_runners.h"
#include "ui/dialogs/frm_input_config.h"
#include "ui/dialogs/frm_options.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {

// Runs each dialog runner on a real Core and checks what it leaves behind. A runner returns only
// once its dialog has closed, so every step to take on the dialog is queued on the ModalDriver
// first; the lambdas act on the dialog and copy out what they saw. After the runner returns, the
// test checks that the driver finished without giving up, then looks at the core, the owner and
// the settings file.
class TestDialogRunners : public QObject {
  Q_OBJECT

 private slots:
  void inputConfigurationIsPlacedModalAndSaved() {
    test_support::TempFolder folder;
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    // The settings file lies in the temporary folder, so the first run's placement is written
    // there and the second run reads it back.
    core.paths.SettingsFile = folder.PathOf("velnoris.ini");
    core.host.ActivePlugin.AnalogCapacity = 4;
    core.channels.Inputs[0].InputEnabled = 1;
    core.channels.Inputs[0].Caption = "Avant";
    QWidget owner;

    test_support::ModalDriver driver;
    bool wasModal = false;
    driver.ThenOn<TfmInputConfig>([&](TfmInputConfig* dialog) {
      wasModal = dialog->isModal();
      dialog->move(70, 80);
      // The caption is changed before Cancel, so finding "Avant" again below shows that the runner
      // itself made the backup; this test never calls BackupInputs.
      QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edInputCaption")), "!");
      dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    RunInputConfigDialog(core, platform, &owner);
    QVERIFY(driver.Done() && !driver.GaveUp());
    QVERIFY(wasModal);
    QCOMPARE(core.channels.Inputs[0].Caption, std::string("Avant"));  // backed up at the opening
    QVERIFY(owner.findChildren<TfmInputConfig*>().isEmpty());         // destroyed
    const std::string saved = test_support::ReadBytes(core.paths.SettingsFile);
    QVERIFY(saved.find("fmInputConfig_Left=70") != std::string::npos);
    QVERIFY(saved.find("fmInputConfig_Top=80") != std::string::npos);

    // The position is copied inside the lambda, because the dialog no longer exists when the
    // runner returns. The owner and core are the same as before, so 70, 80 can come back from the
    // first run.
    QPoint placedAt;
    driver.ThenOn<TfmInputConfig>([&](TfmInputConfig* dialog) {
      placedAt = dialog->pos();
      dialog->accept();
    });
    RunInputConfigDialog(core, platform, &owner);
    QVERIFY(driver.Done() && !driver.GaveUp());
    QCOMPARE(placedAt, QPoint(70, 80));
  }

  void optionsEscapeBringsThePluginBack() {
    test_support::TempFolder folder;
    std::filesystem::copy_file(VELNORIS_BIN_DIR "/_Simulation.hwl", folder.PathOf("_Simulation.hwl"));
    std::filesystem::copy_file(VELNORIS_BIN_DIR "/Parlin.hwl", folder.PathOf("Parlin.hwl"));
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, ',');
    // ProgramDir has to name the folder with the two copied plug-ins before the scan, and the scan
    // comes before the activation.
    core.paths.ProgramDir = folder.Path();
    ScanPlugins(core.host, core);
    ActivatePlugin(core, folder.PathOf("_Simulation.hwl"));
    QWidget owner;

    test_support::ModalDriver driver;
    bool wasModal = false;
    driver.ThenOn<TfmOptions>([&](TfmOptions* dialog) {
      wasModal = dialog->isModal();
      // The plug-in is unloaded while the options are open, so Loaded being true after Escape
      // means it was activated again and not merely left alone.
      QVERIFY(!core.host.ActivePlugin.Loaded);
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    RunOptionsDialog(core, platform, &owner);
    QVERIFY(driver.Done() && !driver.GaveUp());
    QVERIFY(wasModal);
    QVERIFY(core.host.ActivePlugin.Loaded);
    QCOMPARE(ExtractFileName(core.host.ActivePlugin.PluginFileName), std::string("_Simulation.hwl"));
  }
};

}  // namespace velnoris

// Supplies main with an application object, which widgets need; the moc output is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(velnoris::TestDialogRunners)
#include "tst_dialog_runners.moc"
