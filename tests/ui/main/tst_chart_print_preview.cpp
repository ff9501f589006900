// The print job's title and "Aperçu avant impression..." through the window: the preview opens
// on the printer that "Imprimer graphique" uses, titled after the data file, with one page of the
// chart drawn.
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QtTest>

#include "engine/core.h"
#include "engine/data_files.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/platform/modal_driver.h"
#include "ui/main/command_bindings.h"
#include "ui/main/chart_print_preview.h"
#include "ui/main/frm_main.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {

class PrintPreviewTest : public QObject {
  Q_OBJECT

  test_support::TempFolder config_;

 private slots:
  // Qt's dialogs keep their settings among the user's: this test keeps its own.
  void initTestCase() { qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.Path())); }

  void jobTitleIsTheDataFilesName() {
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    QCOMPARE(PrintJobTitle(core.documents), QStringLiteral("Acquisition de donn\u00e9es A / D"));
    core.documents.DataFileName = "/home/mesures/essai \xE9t\xE9.dat";
    QCOMPARE(PrintJobTitle(core.documents), QStringLiteral("essai \u00e9t\u00e9.dat"));
    core.documents.DataFileName = "nouveau.dat";
    QCOMPARE(PrintJobTitle(core.documents), QStringLiteral("nouveau.dat"));
  }

  void previewShowsTheChartPage() {
    QtPlatformServices platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    TfmMain main(core, platform);
    platform.SetDialogParent(&main);
    platform.SetWindowSink(&main);
    BindCommands(main, core, platform);
    core.host.ActivePlugin.AnalogCapacity = 64;
    core.host.ActivePlugin.DigitalCapacity = 64;
    ReadDataFile(core, VELNORIS_TEST_DIR "/../../engine/readout_fixtures/three_inputs.dat", true);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    test_support::ModalDriver driver;
    QString docName;
    int pages = -1;
    driver.ThenOn<QPrintPreviewDialog>([&](QPrintPreviewDialog* dialog) {
      docName = dialog->printer()->docName();
      if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) pages = preview->pageCount();
      dialog->reject();
    });
    main.RunCommand(CommandId::ChartPrintPreview);
    QVERIFY(driver.Done() && !driver.GaveUp());
    QCOMPARE(docName, QStringLiteral("three_inputs.dat"));
    QCOMPARE(pages, 1);
  }

  // A printer that prints to a file (the set-up's "Fichier PDF", a PDF print before) still shows
  // its page in the preview, and the preview writes no file.
  void previewOfAPrinterToAFileShowsThePageAndWritesNothing() {
    test_support::TempFolder folder;
    const QString file = QString::fromStdString(folder.Path() + "graphique.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(file);
    QWidget parent;
    parent.show();
    test_support::ModalDriver driver;
    int pages = -1;
    driver.ThenOn<QPrintPreviewDialog>([&](QPrintPreviewDialog* dialog) {
      if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) pages = preview->pageCount();
      dialog->reject();
    });
    int draws = 0;
    RunPrintPreview(&parent, printer, QSize(640, 400), [&](QPainter& painter, const QRect& area) {
      ++draws;
      painter.drawRect(area);
    });
    QVERIFY(driver.Done() && !driver.GaveUp());
    QCOMPARE(pages, 1);
    QVERIFY(draws > 0);
    QVERIFY(!QFile::exists(file));
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::PrintPreviewTest)
#include "tst_chart_print_preview.moc"
