// The open and save dialogs: the filters and default extension of the core, the starting
// folder, multiple selection, the replace question and the existing-folder rule.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "modal_driver.h"
#include "ui/base/core_text.h"
#include "ui/platform/file_dialog_filters.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/french_translations.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {

using test_support::ButtonText;
using test_support::ModalDriver;

namespace {

// Exercises the pure filter and extension helpers with data tables, then the real dialogs through
// QtPlatformServices. A dialog test first queues its steps on a ModalDriver and then makes the
// blocking Choose call; the steps run inside the dialog's own event loop, and the values they
// captured are compared after the call returns. Every dialog test works in its own temporary
// folder, so none depends on files left by another. Paths cross the boundary through PathToCore
// and PathFromCore.
const char kDataFilter[] = "Fichiers de donn\xE9" "es (*.dat)|*.dat";

// Finds the name field by the object name Qt gives it in its own widget dialog, so a native dialog
// would fail here. A failed QVERIFY returns from this helper only; the calling step still goes on
// to its next line.
void Type(QFileDialog* dialog, const QString& text) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit != nullptr);
  edit->setText(text);
}

// As the dialog's own button does: QFileDialog hides accept(), QDialog's is the same slot.
void Accept(QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); }

// Leaves an empty file behind: WriteOnly creates it, or truncates one that exists, and the
// destructor closes it.
void Touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

}  // namespace

class FileDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the tests, which compare French texts such as "Ouvrir" and "Non"; if it
  // fails, Qt Test skips them all.
  void initTestCase() { QVERIFY(InstallFrenchTranslations(*qApp)); }

  void filtersBecomeQtNameFilters_data() {
    QTest::addColumn<QString>("core");
    QTest::addColumn<QStringList>("qt");
    // The core's form is description|patterns, repeated with '|' between the pairs and ';' between
    // patterns. Here the patterns already stand in the description, so they are not added twice.
    QTest::newRow("patterns already in the description")
        << QStringLiteral("Fichiers de donn\u00e9es (*.dat)|*.dat")
        << QStringList{QStringLiteral("Fichiers de donn\u00e9es (*.dat)")};
    QTest::newRow("patterns added where Qt reads them")
        << QStringLiteral("Configurations|*.hwc")
        << QStringList{QStringLiteral("Configurations (*.hwc)")};
    // Semicolons become the spaces Qt expects between patterns, and *.* becomes *, which also
    // matches names without a dot.
    QTest::newRow("several pairs, several patterns, every file")
        << QStringLiteral("Images (*.bmp;*.dib)|*.bmp;*.dib|Tous les fichiers (*.*)|*.*")
        << QStringList{QStringLiteral("Images (*.bmp *.dib)"),
                       QStringLiteral("Tous les fichiers (*)")};
    QTest::newRow("other text in parentheses kept, patterns added")
        << QStringLiteral("M\u00e9tafichier (Windows)|*.wmf")
        << QStringList{QStringLiteral("M\u00e9tafichier (Windows) (*.wmf)")};
    QTest::newRow("no description") << QStringLiteral("|*.txt")
                                    << QStringList{QStringLiteral("*.txt")};
    QTest::newRow("empty") << QString() << QStringList{};
    // Splitting at '|' gives three parts; the third has no patterns to pair with, so only the
    // first two make a filter.
    QTest::newRow("a description without patterns is dropped")
        << QStringLiteral("Textes|*.txt|Seul") << QStringList{QStringLiteral("Textes (*.txt)")};
  }
  void filtersBecomeQtNameFilters() {
    QFETCH(QString, core);
    QFETCH(QStringList, qt);
    QCOMPARE(QtNameFilters(core), qt);
  }

  void defaultExtensionOnlyWhenTheNameHasNone_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("appended") << "/tmp/essai" << "dat" << "/tmp/essai.dat";
    QTest::newRow("dot in the extension") << "/tmp/essai" << ".dat" << "/tmp/essai.dat";
    QTest::newRow("own extension kept") << "/tmp/essai.txt" << "dat" << "/tmp/essai.txt";
    QTest::newRow("same extension kept") << "/tmp/essai.dat" << "dat" << "/tmp/essai.dat";
    // Only the part after the last slash decides: "essai" has no dot, although its folder "a.b"
    // has one.
    QTest::newRow("a dot in the folder does not count") << "/tmp/a.b/essai" << "dat"
                                                        << "/tmp/a.b/essai.dat";
    QTest::newRow("no default extension") << "/tmp/essai" << "" << "/tmp/essai";
    // A path that ends in a slash has no file name to extend, so it comes back unchanged.
    QTest::newRow("a folder") << "/tmp/" << "dat" << "/tmp/";
  }
  void defaultExtensionOnlyWhenTheNameHasNone() {
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(WithDefaultExtension(path, extension), expected);
  }

  void saveDialogStartsInTheFolderWithTheFilterAndAddsTheExtension() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QtPlatformServices services;
    ModalDriver driver;
    QStringList filters;
    QString startedIn, title;
    // Queued before the dialog opens, because ChooseSaveFile returns only once the dialog has
    // closed. Capturing by reference works since the locals outlive that call.
    driver.ThenOn<QFileDialog>([&](QFileDialog* dialog) {
      filters = dialog->nameFilters();
      startedIn = dialog->directory().absolutePath();
      title = dialog->windowTitle();
      Type(dialog, QStringLiteral("essai"));
      Accept(dialog);
    });
    // The typed "essai" has no extension, so "dat" from this request completes it to essai.dat in
    // the temporary folder.
    const auto chosen = services.ChooseSaveFile({kDataFilter, "dat", PathToCore(folder.path()), false});
    QVERIFY(driver.Done());
    QVERIFY(chosen.has_value());
    QCOMPARE(PathFromCore(*chosen), folder.filePath(QStringLiteral("essai.dat")));
    QCOMPARE(filters, QStringList{QStringLiteral("Fichiers de donn\u00e9es (*.dat)")});
    QCOMPARE(startedIn, QDir(folder.path()).absolutePath());
    QCOMPARE(title, QStringLiteral("Enregistrer sous"));
  }

  void replacingAnExistingFileIsAskedInFrench() {
    QTemporaryDir folder;
    Touch(folder.filePath(QStringLiteral("ancien.dat")));
    QtPlatformServices services;
    ModalDriver driver;
    QString question, no;
    // First No: the dialog stays; then Yes: the existing file is chosen.
    driver.ThenOn<QFileDialog>([](QFileDialog* dialog) {
      // Typed without its extension on purpose: the question can name ancien.dat only if the
      // extension is added before the dialog looks for an existing file.
      Type(dialog, QStringLiteral("ancien"));
      Accept(dialog);
    });
    // The question is now the topmost modal window, above the file dialog. The window type of each
    // step keeps the sequence in order: dialog, box, dialog, box.
    driver.ThenOn<QMessageBox>([&](QMessageBox* box) {
      question = box->text();
      no = ButtonText(box, QMessageBox::No);
      box->button(QMessageBox::No)->click();
    });
    driver.ThenOn<QFileDialog>([](QFileDialog* dialog) {
      QVERIFY(dialog->isVisible());
      // Nothing is typed again, so the name must have survived the No; accepting it raises the
      // same question a second time.
      Accept(dialog);
    });
    driver.ThenOn<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    const auto chosen = services.ChooseSaveFile({kDataFilter, "dat", PathToCore(folder.path()), false});
    QVERIFY(driver.Done());
    QVERIFY(chosen.has_value());
    QCOMPARE(PathFromCore(*chosen), folder.filePath(QStringLiteral("ancien.dat")));
    QVERIFY2(question.contains(QStringLiteral("ancien.dat")) &&
                 question.contains(QStringLiteral("existe d\u00e9j\u00e0")),
             qPrintable(question));
    QCOMPARE(no, QStringLiteral("Non"));
  }

  void aNameInAMissingFolderIsRefusedAndCancelGivesNothing() {
    QTemporaryDir folder;
    QtPlatformServices services;
    ModalDriver driver;
    QString refusal;
    driver.ThenOn<QFileDialog>([](QFileDialog* dialog) {
      // A relative name with a folder part: it resolves to "absent" below the starting folder,
      // which does not exist.
      Type(dialog, QStringLiteral("absent/essai"));
      Accept(dialog);
    });
    driver.ThenOn<QMessageBox>([&](QMessageBox* box) {
      refusal = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    // The refusal must bring the user back to the open dialog. Only this reject ends it, which
    // gives an empty optional.
    driver.ThenOn<QFileDialog>([](QFileDialog* dialog) {
      QVERIFY(dialog->isVisible());
      dialog->reject();
    });
    const auto chosen = services.ChooseSaveFile({kDataFilter, "dat", PathToCore(folder.path()), false});
    QVERIFY(driver.Done());
    QVERIFY(!chosen.has_value());
    QCOMPARE(refusal, FolderCheckingFileDialog::MissingFolderText(folder.filePath("absent")));
    // The refusal must not create the folder as a side effect.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("absent"))));
  }

  void openDialogReturnsEveryChosenFileWhenAskedAndRemembersItsFolder() {
    QTemporaryDir folder;
    Touch(folder.filePath(QStringLiteral("a.dat")));
    Touch(folder.filePath(QStringLiteral("b.dat")));
    QtPlatformServices services;
    ModalDriver driver;
    // Starts as a mode that neither dialog below should report, so a step that did not run shows
    // in the comparison.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString title;
    driver.ThenOn<QFileDialog>([&](QFileDialog* dialog) {
      mode = dialog->fileMode();
      title = dialog->windowTitle();
      // Qt's dialog reads several names from one field when each is in quotes and spaces separate
      // them.
      Type(dialog, QStringLiteral("\"a.dat\" \"b.dat\""));
      Accept(dialog);
    });
    const std::vector<std::string> chosen =
        services.ChooseOpenFiles({kDataFilter, "dat", PathToCore(folder.path()), true});
    QVERIFY(driver.Done());
    QCOMPARE(mode, QFileDialog::ExistingFiles);
    QCOMPARE(title, QStringLiteral("Ouvrir"));
    // Checked before the elements are read: a failed QCOMPARE leaves the test, so chosen[0] and
    // chosen[1] are never out of range.
    QCOMPARE(chosen.size(), std::size_t{2});
    QCOMPARE(PathFromCore(chosen[0]), folder.filePath(QStringLiteral("a.dat")));
    QCOMPARE(PathFromCore(chosen[1]), folder.filePath(QStringLiteral("b.dat")));

    // One file only unless asked; without a folder the dialog starts where it was left.
    QString startedIn;
    driver.ThenOn<QFileDialog>([&](QFileDialog* dialog) {
      mode = dialog->fileMode();
      startedIn = dialog->directory().absolutePath();
      dialog->reject();
    });
    // The empty folder asks for the remembered one, so this must be the same services object that
    // opened the first dialog. Rejecting gives an empty list, not an error.
    QVERIFY(services.ChooseOpenFiles({kDataFilter, "dat", "", false}).empty());
    QVERIFY(driver.Done());
    QCOMPARE(mode, QFileDialog::ExistingFile);
    QCOMPARE(startedIn, QDir(folder.path()).absolutePath());
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::FileDialogsTest)
#include "tst_file_dialogs.moc"
