// Window placement applied to Qt windows, saved to and restored from a settings file, and the
// show and close operations.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "common/errors.h"
#include "tests/support/temp_folder.h"
#include "ui/platform/form_placement_qt.h"

namespace velnoris {

namespace {

// Puts windows through the placement functions and compares the bounds they end up with. The tests
// build named top-level widgets, pass saved values and a list of screen areas, and read the result
// back with FormBoundsOf. Screens are passed in as plain rectangles, so the expected numbers don't
// depend on the real display. The file test saves a set of windows, destroys them, and restores
// new ones with the same object names, because the name links a window to its keys. The show tests
// must queue their closing timers before a modal ShowForm, which blocks.
const std::vector<FormBounds> kScreen1024{{0, 0, 1024, 768}};

// The object name matters: it becomes the prefix of the window's keys in the settings file, as in
// fmMain_Left.
std::unique_ptr<QWidget> Form(const char* name, int x, int y, int w, int h) {
  auto form = std::make_unique<QWidget>();
  form->setObjectName(QString::fromLatin1(name));
  form->move(x, y);
  form->resize(w, h);
  return form;
}

std::unique_ptr<QWidget> ProgressLike(int x, int y) {
  auto form = Form("fmProgress", x, y, 300, 60);
  form->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // Changing the window flags goes through setParent, which can reset the position, so the move
  // made in Form is repeated.
  form->move(x, y);
  return form;
}

}  // namespace

class FormPlacementQtTest : public QObject {
  Q_OBJECT

 private slots:
  void savedValuesAreAppliedWithTheScreenRules() {
    auto main = Form("fmMain", 263, 198, 628, 450);
    ApplyFormPlacement(*main, 0, 0, 1024, 768, kScreen1024);
    // The size is held to 10 less than the screen each way: 1024 - 10 = 1014 and 768 - 10 = 758.
    QCOMPARE(FormBoundsOf(*main), (FormBounds{0, 0, 1014, 758}));
    ApplyFormPlacement(*main, -1, -1, 600, 400, kScreen1024);  // position as it is now
    QCOMPARE(FormBoundsOf(*main), (FormBounds{0, 0, 600, 400}));
    // Here -1 keeps the current 600 x 400. A left of 1500 lies beyond the 1280 wide screen, and
    // the window ends at (1280 - 600) / 2 = 340, while the top of 10 still fits and stays.
    ApplyFormPlacement(*main, 1500, 10, -1, -1, {{0, 0, 1280, 1024}});
    QCOMPARE(FormBoundsOf(*main), (FormBounds{340, 10, 600, 400}));
  }

  void windowsWithoutASizeableBorderKeepTheirSize() {
    auto progress = ProgressLike(10, 10);
    QVERIFY(!IsResizableForm(*progress));
    // Only the position is taken over; the 900 x 700 is ignored.
    ApplyFormPlacement(*progress, 50, 40, 900, 700, kScreen1024);
    QCOMPARE(FormBoundsOf(*progress), (FormBounds{50, 40, 300, 60}));

    QDialog fixed;
    // Equal minimum and maximum sizes make a dialog fixed even though its window flags are
    // untouched.
    fixed.setFixedSize(400, 300);
    QVERIFY(!IsResizableForm(fixed));
    ApplyFormPlacement(fixed, 5, 6, 800, 600, kScreen1024);
    QCOMPARE(FormBoundsOf(fixed), (FormBounds{5, 6, 400, 300}));

    QMainWindow resizable;
    QVERIFY(IsResizableForm(resizable));
  }

  void allWindowsRoundTripThroughTheSettingsFile() {
    test_support::TempFolder folder("velnoris_placement");
    const std::string settings = folder.PathOf("velnoris.ini");
    {
      // Windows of the closing program, as the user left them.
      auto plugins = Form("fmPlugins", 30, 40, 500, 350);
      // Created second on purpose: PlacedForms must still put fmMain first, and the file follows
      // that order.
      auto main = Form("fmMain", 100, 80, 900, 600);
      auto progress = ProgressLike(400, 300);
      QWidget unnamed;  // not a placed window
      unnamed.resize(10, 10);
      QCOMPARE(PlacedForms().size(), 3);
      QCOMPARE(PlacedForms().front(), main.get());
      SaveAllFormsPlacement(settings);
    }
    // Compared byte for byte, so key order and CRLF line ends count. The inner scope has destroyed
    // the saved windows by now, leaving one window per name for the restore.
    QCOMPARE(QString::fromStdString(test_support::ReadBytes(settings)),
             QStringLiteral("[FormsSizeAndPos]\r\nfmMain_Left=100\r\nfmMain_Top=80\r\n"
                            "fmMain_Width=900\r\nfmMain_Height=600\r\nfmPlugins_Left=30\r\n"
                            "fmPlugins_Top=40\r\nfmPlugins_Width=500\r\nfmPlugins_Height=350\r\n"
                            "fmProgress_Left=400\r\nfmProgress_Top=300\r\n"
                            "fmProgress_Width=300\r\nfmProgress_Height=60\r\n"));

    // The next start creates them at their designed bounds, then restores.
    auto main = Form("fmMain", 263, 198, 628, 450);
    auto plugins = Form("fmPlugins", 0, 0, 320, 240);
    auto progress = ProgressLike(0, 0);
    RestoreAllFormsPlacement(settings, {{0, 0, 1280, 1024}});
    QCOMPARE(FormBoundsOf(*main), (FormBounds{100, 80, 900, 600}));
    QCOMPARE(FormBoundsOf(*plugins), (FormBounds{30, 40, 500, 350}));
    QCOMPARE(FormBoundsOf(*progress), (FormBounds{400, 300, 300, 60}));

    // A smaller screen at the next start pulls the main window back onto it.
    RestoreFormPlacement(settings, *main, {{0, 0, 800, 600}});
    // 900 x 600 doesn't fit 800 x 600, so it shrinks to 790 x 590 and the saved corner 100, 80
    // gives way to 0, 0.
    QCOMPARE(FormBoundsOf(*main), (FormBounds{0, 0, 790, 590}));
  }

  void withoutASettingsFileNothingMovesAndSavingReportsFailures() {
    test_support::TempFolder folder("velnoris_placement");
    auto main = Form("fmMain", 900, 700, 628, 450);
    RestoreFormPlacement(folder.PathOf("absent.ini"), *main, kScreen1024);
    QCOMPARE(FormBoundsOf(*main), (FormBounds{900, 700, 628, 450}));
    // Restoring only reads: it must not create the file as a side effect.
    QVERIFY(!QFile::exists(QString::fromStdString(folder.PathOf("absent.ini"))));

    // The folder "missing" is never created, so the file can't be opened for writing.
    const std::string unwritable = folder.PathOf("missing/velnoris.ini");
    QVERIFY_THROWS_EXCEPTION(Error, SaveFormPlacement(unwritable, *main));
  }

  void showFormRestoresAMinimisedWindow() {
    auto form = Form("fmPlugins", 10, 10, 300, 200);
    form->showMinimized();
    QVERIFY(form->isMinimized());
    QCOMPARE(ShowForm(*form, false), 0);
    QVERIFY(!form->isMinimized());
    QVERIFY(form->isVisible());
    // Closing only hides the window; the unique_ptr still owns it, and it is shown again below.
    CloseForm(*form);
    QVERIFY(!form->isVisible());

    form->showMinimized();
    BringFormToFront(*form);
    QVERIFY(!form->isMinimized());
    QVERIFY(form->isVisible());
  }

  void showFormModally() {
    QDialog dialog;
    // Queued first because ShowForm(dialog, true) returns only when the dialog ends; its event
    // loop fires the timer, and done(7) supplies the returned 7.
    QTimer::singleShot(50, &dialog, [&dialog] { dialog.done(7); });
    QCOMPARE(ShowForm(dialog, true), 7);

    // A plain window is held modal until it is hidden.
    auto form = Form("fmPlugins", 10, 10, 300, 200);
    QWidget* modalWhileShown = nullptr;
    QTimer::singleShot(50, form.get(), [&] {
      // Has to be read before the hide, while the window is still modal. If this timer never ran,
      // the pointer would stay null and the comparison below would fail.
      modalWhileShown = QApplication::activeModalWidget();
      form->hide();
    });
    QTimer failsafe;  // a hide that never comes must not hang the test
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, form.get(), &QWidget::hide);
    failsafe.start(5000);
    QCOMPARE(ShowForm(*form, true), 0);
    QCOMPARE(modalWhileShown, form.get());
    // The modality is set for the call only; a window left modal would block the others at its
    // next plain show.
    QCOMPARE(form->windowModality(), Qt::NonModal);
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::FormPlacementQtTest)
#include "tst_form_placement_qt.moc"
