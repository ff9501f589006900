// "Exporter..." through the real window: the save dialog's six filters, each giving its format
// and its extension, the file read back by an independent reader as the --export tests do; the
// shown part or the whole chart; a failure reported with the file's name.
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>
#include <cstdio>

#include "common/clock.h"
#include "engine/core.h"
#include "engine/data_files.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/platform/modal_driver.h"
#include "ui/main/chart_export_command.h"
#include "ui/main/command_bindings.h"
#include "ui/main/frm_main.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {
namespace {

using test_support::ModalDriver;

// What a shell command line prints.
QString Shell(const QString& command) {
  // popen captures standard output only, and the exit status is dropped, so a command that fails
  // shows only by what it printed. A pipe that cannot be opened gives an empty string.
  FILE* pipe = ::popen(command.toLocal8Bit().constData(), "r");
  if (pipe == nullptr) return {};
  QByteArray out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, static_cast<qsizetype>(n));
  ::pclose(pipe);
  return QString::fromUtf8(out);
}

// An independent reader's word on the file, by its kind.
QString ReadBack(const QString& path, const QString& extension) {
  // The quotes let the shell take spaces in the path; a single quote inside the path would end
  // them early.
  const QString q = QLatin1Char('\'') + path + QLatin1Char('\'');
  if (extension == u"png" || extension == u"bmp") return Shell(QStringLiteral("identify -format '%m' ") + q);
  // The count is printed only if xmllint accepts the file; otherwise its messages, sent to
  // standard output, become the result. The newline after the count is kept, hence the expected
  // "1\n".
  if (extension == u"svg") return Shell(QStringLiteral("xmllint --noout %1 2>&1 && grep -c '<svg' %1").arg(q));
  // pdfinfo pads its columns with spaces; simplified() brings them down to the one in "Pages: 1".
  if (extension == u"pdf") return Shell(QStringLiteral("pdfinfo %1 | grep Pages").arg(q)).simplified();
  if (extension == u"wmf")
    return Shell(QStringLiteral("wmf2svg -o %1.svg %1 && grep -c '<polyline' %1.svg").arg(q)).trimmed() != u"0"
               ? QStringLiteral("WMF")
               : QString();
  // utf-8-sig drops a leading byte order mark, which would otherwise stick to the first heading.
  // The row count includes the heading row, so "6" means five readings.
  return Shell(QStringLiteral("python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig')));"
                              "print(len(r), '|'.join(r[0]))\" ") + q).trimmed();
}

// Members are built in this order and destroyed in reverse: main holds on to core and platform, so
// it must stay last.
struct Window {
  QtPlatformServices platform;
  test_support::FakeClock clock;
  Core core{platform, clock, '.'};
  TfmMain main{core, platform};
  Window() {
    platform.SetDialogParent(&main);
    platform.SetWindowSink(&main);
    BindCommands(main, core, platform);
    core.host.ActivePlugin.AnalogCapacity = 64;
    core.host.ActivePlugin.DigitalCapacity = 64;
    // The expected headings and row counts of the CSV tests come from this fixture.
    ReadDataFile(core, VELNORIS_TEST_DIR "/../../engine/readout_fixtures/three_inputs.dat", true);
    main.resize(900, 600);
    main.show();
  }
};

// The dialog's answer: that filter, that name (typed without extension), accepted.
void AnswerDialog(ModalDriver& driver, const QString& filter, const QString& name, QStringList* filters = nullptr) {
  // The answer is queued before the command runs, because the modal dialog holds RunCommand until
  // it is closed. The filter and name are captured by value, as this function has returned by
  // then; the list behind filters must outlive the dialog.
  driver.ThenOn<QFileDialog>([filter, name, filters](QFileDialog* d) {
    if (filters) *filters = d->nameFilters();
    d->selectNameFilter(filter);
    const QFileInfo chosen(name);
    d->setDirectory(chosen.absolutePath());
    // This is the object name of the name field in Qt's own file dialog; a native dialog has no
    // such child.
    if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(chosen.fileName());
    // QFileDialog declares accept() protected, so it is called through QDialog, where it is
    // public; being virtual, it still runs the file dialog's version.
    static_cast<QDialog*>(d)->accept();  // the dialog's own accept, its checks included
  });
}

}  // namespace

class ExportCommandTest : public QObject {
  Q_OBJECT

  test_support::TempFolder config_;

 private slots:
  // Qt's file dialog keeps the folder it was left in among the user's settings: this test's
  // folders stay in a settings folder of its own.
  void initTestCase() { qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.Path())); }

  void everyFilterWritesItsFormat_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("png") << int(ExportKind::Png) << QStringLiteral("PNG");
    QTest::newRow("svg") << int(ExportKind::Svg) << QStringLiteral("1\n");
    QTest::newRow("pdf") << int(ExportKind::Pdf) << QStringLiteral("Pages: 1");
    QTest::newRow("bmp") << int(ExportKind::Bmp) << QStringLiteral("BMP3");
    QTest::newRow("wmf") << int(ExportKind::Wmf) << QStringLiteral("WMF");
    QTest::newRow("csv") << int(ExportKind::Csv) << QStringLiteral("6 Date et heure|Pression|D\u00e9bit|Vanne");
  }
  void everyFilterWritesItsFormat() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.main));
    test_support::TempFolder folder;
    // File names are appended without a separator, so the tests rely on Path() ending with one.
    const QString dir = QString::fromStdString(folder.Path());
    ModalDriver driver;
    QStringList filters;
    // The kind serves as the index into the filter list, so the order of ExportKind and that of
    // ExportNameFilters() must agree.
    AnswerDialog(driver, ExportNameFilters()[kind], dir + QStringLiteral("graphique"), &filters);
    w.main.RunCommand(CommandId::ChartExport);
    QVERIFY(driver.Done() && !driver.GaveUp());
    QCOMPARE(filters, ExportNameFilters());
    QCOMPARE(filters.size(), 6);
    const QString extension = ExportExtension(static_cast<ExportKind>(kind));
    const QString path = dir + QStringLiteral("graphique.") + extension;
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QCOMPARE(ReadBack(path, extension), expected);
  }

  void theFilterDecidesTheFormatAndAddsItsExtension() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.main));
    test_support::TempFolder folder;
    const QString dir = QString::fromStdString(folder.Path());
    ModalDriver driver;
    // The typed name already ends in another format's extension: with the PNG filter,
    // "rapport.svg" must become "rapport.svg.png", holding a PNG.
    AnswerDialog(driver, ExportNameFilters()[int(ExportKind::Png)], dir + QStringLiteral("rapport.svg"));
    w.main.RunCommand(CommandId::ChartExport);
    QVERIFY(driver.Done());
    QCOMPARE(ReadBack(dir + QStringLiteral("rapport.svg.png"), QStringLiteral("png")), QStringLiteral("PNG"));
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("rapport.svg")));
  }

  // Zoomed: "Oui" exports the shown part, "Non" the whole chart, "Annuler" nothing.
  void shownPartOrWholeChart() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.main));
    w.main.RunCommand(CommandId::ChartZoomPlus);
    // With the call above this makes eight steps of 5 %, from 100 to 140.
    for (int i = 0; i < 7; ++i) w.main.RunCommand(CommandId::ChartZoomPlus);  // 140 %: the middle fifth
    // repaint() paints at once, without waiting for the event loop, so the view state is read
    // after a paint at the new zoom.
    w.main.Chart().repaint();
    QVERIFY(w.main.Chart().ViewState().zoomed);
    test_support::TempFolder folder;
    const QString dir = QString::fromStdString(folder.Path());
    const QString csv = ExportNameFilters()[int(ExportKind::Csv)];
    struct Case {
      QMessageBox::StandardButton button;
      const char* name;
      const char* rows;
    };
    // Each count includes the heading row: one reading of the five is in the shown part, all five
    // in the whole chart. The space after the number keeps "2 " from matching a count such as 20.
    for (const Case& c : {Case{QMessageBox::Yes, "shown", "2 "}, Case{QMessageBox::No, "whole", "6 "},
                          Case{QMessageBox::Cancel, "none", ""}}) {
      ModalDriver driver;
      QString question;
      // The question comes before the save dialog, so its answer is queued first.
      driver.ThenOn<QMessageBox>([&question, c](QMessageBox* box) {
        question = box->text();
        box->button(c.button)->click();
      });
      // After "Annuler" no save dialog is expected, so no answer is queued for one.
      if (c.button != QMessageBox::Cancel) AnswerDialog(driver, csv, dir + QString::fromLatin1(c.name));
      w.main.RunCommand(CommandId::ChartExport);
      QVERIFY(driver.Done());
      QVERIFY(question.contains(QStringLiteral("partie affich\u00e9e")));
      const QString path = dir + QString::fromLatin1(c.name) + QStringLiteral(".csv");
      if (c.button == QMessageBox::Cancel) {
        QVERIFY(!QFileInfo::exists(path));
      } else {
        QVERIFY2(ReadBack(path, QStringLiteral("csv")).startsWith(QString::fromLatin1(c.rows)),
                 qPrintable(ReadBack(path, QStringLiteral("csv"))));
      }
    }
  }

  // The name with its extension is a folder: asked whether to replace it, then refused with
  // the error box naming the file; nothing is left behind.
  void failureIsReportedWithTheFileName() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.main));
    test_support::TempFolder folder;
    const QString dir = QString::fromStdString(folder.Path());
    // A folder cannot be opened as a file for writing, even by root, so the failure does not
    // depend on the account running the test, as one based on permissions would.
    QVERIFY(QDir(dir).mkdir(QStringLiteral("graphique.png")));
    ModalDriver driver;
    AnswerDialog(driver, ExportNameFilters()[int(ExportKind::Png)], dir + QStringLiteral("graphique"));
    QString question, error;
    // The answers are queued in the order the boxes appear: save dialog, replace question, error.
    driver.ThenOn<QMessageBox>([&question](QMessageBox* box) {
      question = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    driver.ThenOn<QMessageBox>([&error](QMessageBox* box) {
      error = box->text();
      box->accept();
    });
    w.main.RunCommand(CommandId::ChartExport);
    QVERIFY(driver.Done() && !driver.GaveUp());
    QVERIFY2(question.contains(QStringLiteral("graphique.png existe d\u00e9j\u00e0")), qPrintable(question));
    const QString named = QStringLiteral("Impossible de cr\u00e9er le fichier ") + dir + QStringLiteral("graphique.png");
    QVERIFY2(error.startsWith(named), qPrintable(error));
    // The three characters allow for the " : " separator; at least one more must follow. The
    // wording of the reason is left open.
    QVERIFY2(error.size() > named.size() + 3, qPrintable(error));  // and the reason after the name
    // Hidden entries are listed too, so a temporary file whose name starts with a dot would be
    // noticed.
    QCOMPARE(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("graphique.png")});
    // The list above gives names only; this makes sure that answering "Oui" did not put a file in
    // the folder's place.
    QVERIFY(QFileInfo(dir + QStringLiteral("graphique.png")).isDir());
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::ExportCommandTest)
#include "tst_chart_export_command.moc"
