// The chart's outputs run from the main window's actions, as the user runs them: an export, a
// print to a file or a clipboard copy that fails shows the error box with the file and the
// system's reason, and leaves no part of a file.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QtTest>

#include "engine/core.h"
#include "engine/series_plotting.h"
#include "tests/support/fake_clock.h"
#include "tests/support/small_file_system.h"
#include "tests/ui/platform/modal_driver.h"
#include "ui/base/core_text.h"
#include "ui/main/command_bindings.h"
#include "ui/main/frm_main.h"
#include "ui/platform/french_translations.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {
namespace {

using test_support::ModalDriver;
using test_support::SmallFileSystem;

// The main window with its outputs bound, a few points drawn.
struct Window {
  QtPlatformServices platform;
  test_support::FakeClock clock;
  Core core{platform, clock, '.'};
  TfmMain main{core, platform};

  Window() {
    platform.SetDialogParent(&main);
    platform.SetWindowSink(&main);
    BindCommands(main, core, platform);
    core.channels.Inputs[0].InputEnabled = 1;
    core.host.ActivePlugin.AnalogCapacity = 1;
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
    for (int i = 0; i < 10; ++i) core.series[0].Add(45000.0 + i / 86400.0, 1.0 + (i % 3) * 0.2, 255);
    main.show();
  }
};

// The text of the next error box, which is then closed with OK.
void ReadErrorBox(ModalDriver& driver, QString& text) {
  driver.ThenOn<QMessageBox>([&text](QMessageBox* box) {
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
}

}  // namespace

class ChartOutputCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(InstallFrenchTranslations(*qApp)); }

  // "Exporter en bitmap (BMP)" and "Exporter en metafichier (WMF)" to a full disk and to a
  // read-only one, the file chosen in the save dialog.
  void failedExportsAreTold_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("full");
    QTest::newRow("bitmap, full disk") << static_cast<int>(CommandId::ChartExportBitmap) << "bmp" << true;
    QTest::newRow("bitmap, read-only disk") << static_cast<int>(CommandId::ChartExportBitmap) << "bmp" << false;
    QTest::newRow("metafile, full disk") << static_cast<int>(CommandId::ChartExportMetafile) << "wmf" << true;
    QTest::newRow("metafile, read-only disk") << static_cast<int>(CommandId::ChartExportMetafile) << "wmf" << false;
  }
  void failedExportsAreTold() {
    QFETCH(int, command);
    QFETCH(QString, extension);
    QFETCH(bool, full);
    SmallFileSystem fs(full ? SmallFileSystem::Kind::Full : SmallFileSystem::Kind::ReadOnly);
    QVERIFY2(fs.Mounted(), fs.Error().c_str());
    const QString path = QString::fromStdString(fs.Path()) + "courbe." + extension;
    Window w;
    ModalDriver driver;
    driver.ThenOn<QFileDialog>([&path](QFileDialog* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
      static_cast<QDialog*>(dialog)->accept();
    });
    QString error;
    ReadErrorBox(driver, error);
    w.main.Action(static_cast<CommandId>(command))->trigger();
    QVERIFY(driver.Done());
    QCOMPARE(error, "Impossible de cr\u00e9er le fichier " + path + " : " +
                        (full ? QStringLiteral("le disque est plein.") : QStringLiteral("le disque est en lecture seule.")));
    QCOMPARE(fs.Entries(), std::vector<std::string>{});
  }

  // "Imprimer graphique" to a PDF file on a full disk: the print dialog accepts the file (it can
  // be created), the page cannot be written.
  void failedPrintToAFileIsTold() {
    SmallFileSystem fs(SmallFileSystem::Kind::Full);
    QVERIFY2(fs.Mounted(), fs.Error().c_str());
    const QString path = QString::fromStdString(fs.Path()) + "courbe.pdf";
    Window w;
    ModalDriver driver;
    bool toFile = false;
    driver.ThenOn<QPrintDialog>([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
      auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
      if (printers != nullptr && file != nullptr) {
        // The entry that prints to a PDF file (after the printers, if any).
        int pdf = printers->count() - 1;
        for (int i = 0; i < printers->count(); ++i) {
          if (printers->itemText(i).contains(QStringLiteral("PDF"))) pdf = i;
        }
        printers->setCurrentIndex(pdf);
        file->setText(path);
        toFile = true;
      }
      dialog->accept();
    });
    QString error;
    ReadErrorBox(driver, error);
    w.main.Action(CommandId::ChartPrint)->trigger();
    QVERIFY(toFile);
    QVERIFY(driver.Done());
    QCOMPARE(error, "Impossible d'imprimer le graphique dans le fichier " + path + " : le disque est plein.");
    QCOMPARE(fs.Entries(), std::vector<std::string>{});
  }

  // A chart of no size cannot be drawn into a picture: both copies say so, naming the copy.
  void failedCopiesAreTold() {
    Window w;
    w.main.Chart().setFixedSize(0, 0);
    for (CommandId command : {CommandId::ChartCopyToClipboardBitmap, CommandId::ChartCopyToClipboardMetafile}) {
      ModalDriver driver;
      QString error;
      ReadErrorBox(driver, error);
      w.main.Action(command)->trigger();
      QVERIFY(driver.Done());
      QVERIFY2(error.startsWith(QStringLiteral("Impossible de copier le graphique dans le presse-papiers.\n")),
               qPrintable(error));
      QVERIFY2(error.contains(QStringLiteral("0 x 0")), qPrintable(error));
    }
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::ChartOutputCommandsTest)
#include "tst_chart_output_commands.moc"
