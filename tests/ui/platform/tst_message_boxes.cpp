// The boxes of the window program: the French buttons, the Yes/No/Cancel answers, the texts
// converted from the core's cp1252 (their line ends too), and boxes asked for from other threads.
#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <thread>

#include "host/plugin_messages.h"
#include "modal_driver.h"
#include "ui/platform/french_translations.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {

using test_support::ButtonText;
using test_support::ModalDriver;

// Opens real message boxes through QtPlatformServices and answers them from ModalDriver steps
// queued beforehand. Calls made on the test's own thread block until the step clicks a button, so
// captured values can be read straight after. For the plug-in messages, and for a question asked
// by a worker, the test has to run the event loop itself, which the QTRY waits do. Plug-in texts
// enter through the free function velnoris_plugin_message and reach the services registered as its
// target.
class MessageBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Checked first and with its path printed, so a missing Qt translation file is told apart from
    // a failed installation.
    QVERIFY2(QFileInfo::exists(QtBaseFrenchFile()), qPrintable(QtBaseFrenchFile()));
    QVERIFY(InstallFrenchTranslations(*qApp));
  }

  void questionButtonsAreFrench() {
    QtPlatformServices services;
    ModalDriver driver;
    QString yes, no, cancel, title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    driver.ThenOn<QMessageBox>([&](QMessageBox* box) {
      yes = ButtonText(box, QMessageBox::Yes);
      no = ButtonText(box, QMessageBox::No);
      cancel = ButtonText(box, QMessageBox::Cancel);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      box->button(QMessageBox::No)->click();
    });
    // Literals are split after \xE9 because a hex escape takes every hex digit that follows:
    // "\xE9es" would read the 'e' as part of the number. The \r\n must arrive as a single \n.
    const Answer answer = services.AskYesNoCancel(
        "Les donn\xE9" "es actuellement affich\xE9" "es ont \xE9t\xE9 modifi\xE9" "es.\r\n"
        "Voulez-vous sauvegarder les modifications ?");
    QVERIFY(driver.Done());
    QCOMPARE(answer, Answer::No);
    QCOMPARE(no, QStringLiteral("Non"));
    QCOMPARE(yes, QStringLiteral("Oui"));
    QCOMPARE(cancel, QStringLiteral("Annuler"));
    QCOMPARE(title, QtPlatformServices::QuestionTitle());
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(text, QStringLiteral("Les donn\u00e9es actuellement affich\u00e9es ont \u00e9t\u00e9 "
                                  "modifi\u00e9es.\nVoulez-vous sauvegarder les modifications ?"));
  }

  // The first column selects a case of the switch in the test below; the second is the Answer as
  // an int, so that QFETCH needs no registered type.
  void everyWayOfAnsweringMapsToItsAnswer_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("Yes clicked") << 0 << static_cast<int>(Answer::Yes);
    QTest::newRow("No clicked") << 1 << static_cast<int>(Answer::No);
    QTest::newRow("Cancel clicked") << 2 << static_cast<int>(Answer::Cancel);
    // Closing the box and pressing Escape choose no button directly; both must count as Cancel, so
    // that leaving the question is never taken for a Yes or a No.
    QTest::newRow("box closed") << 3 << static_cast<int>(Answer::Cancel);
    QTest::newRow("Escape") << 4 << static_cast<int>(Answer::Cancel);
    QTest::newRow("Enter on the default button") << 5 << static_cast<int>(Answer::Yes);
  }
  void everyWayOfAnsweringMapsToItsAnswer() {
    QFETCH(int, how);
    QFETCH(int, expected);
    QtPlatformServices services;
    ModalDriver driver;
    driver.ThenOn<QMessageBox>([how](QMessageBox* box) {
      switch (how) {
        case 0: box->button(QMessageBox::Yes)->click(); break;
        case 1: box->button(QMessageBox::No)->click(); break;
        case 2: box->button(QMessageBox::Cancel)->click(); break;
        case 3: box->close(); break;
        case 4: QTest::keyClick(box, Qt::Key_Escape); break;
        // No button is focused first, so Return goes to the box's default button, which has to be
        // Yes.
        default: QTest::keyClick(box, Qt::Key_Return); break;
      }
    });
    const Answer answer = services.AskYesNoCancel("Question ?");
    QVERIFY(driver.Done());
    QCOMPARE(static_cast<int>(answer), expected);
  }

  void messageAndErrorBoxesShowTheCoreTextAsPlainText() {
    QtPlatformServices services;
    QWidget owner;
    services.SetDialogParent(&owner);
    ModalDriver driver;
    QString text, okText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Starts as AutoText, a value the box must not report. In that mode Qt could take the <b> in
    // the path below for markup and hide it from the user.
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
    // Shared by both boxes: it overwrites the same locals each time, so they are compared before
    // the next box is opened.
    auto read = [&](QMessageBox* box) {
      text = box->text();
      icon = box->icon();
      format = box->textFormat();
      parent = box->parentWidget();
      okText = ButtonText(box, QMessageBox::Ok);
      box->button(QMessageBox::Ok)->click();
    };
    driver.ThenOn<QMessageBox>(read);
    services.ShowMessage("Impossible de cr\xE9" "er le r\xE9pertoire \"/x/<b>y</b>\"");
    QVERIFY(driver.Done());
    QCOMPARE(text, QStringLiteral("Impossible de cr\u00e9er le r\u00e9pertoire \"/x/<b>y</b>\""));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(parent, &owner);
    QCOMPARE(okText, QStringLiteral("OK"));

    // A step answers one box only, so the second box needs a step of its own.
    driver.ThenOn<QMessageBox>(read);
    // A lone \r is a line end too and must become \n, just as \r\n does in the question test.
    services.ShowErrorBox("La fonction de test interne du plugin a \xE9" "chou\xE9" "e.\r"
                          "Un message va maintenant vous indiquer l'erreur.");
    QVERIFY(driver.Done());
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(text, QStringLiteral("La fonction de test interne du plugin a \u00e9chou\u00e9e.\n"
                                  "Un message va maintenant vous indiquer l'erreur."));
  }

  // A plug-in that reports from a thread of its own: the box is shown by the user-interface
  // thread, and the plug-in's call has returned by then (a plug-in never waits for a click).
  void pluginMessageFromAnotherThreadIsShownOnTheUserInterfaceThread() {
    QtPlatformServices services;
    RegisterPluginMessageTarget(&services);
    ModalDriver driver;
    QString text;
    QThread* shownBy = nullptr;
    // Atomic because the plug-in thread writes it while the step reads it on the user-interface
    // thread.
    std::atomic<bool> returned{false};
    bool returnedBeforeTheBox = false;
    driver.ThenOn<QMessageBox>([&](QMessageBox* box) {
      text = box->text();
      shownBy = QThread::currentThread();
      returnedBeforeTheBox = returned.load();
      box->button(QMessageBox::Ok)->click();
    });
    std::thread plugin([&returned] {
      velnoris_plugin_message("Chargement Driver NT : Erreur !");
      returned = true;
    });
    // Joining before any event is processed is the heart of the test: this thread cannot show a
    // box while it waits here, so a plug-in call that waited for a click would hang. Once joined,
    // returned is already true when the box appears.
    plugin.join();
    // Runs the event loop, which lets the waiting message become a box and the driver answer it.
    QTRY_VERIFY_WITH_TIMEOUT(driver.Done() || driver.GaveUp(), 5000);
    QVERIFY(!driver.GaveUp());
    QVERIFY(returnedBeforeTheBox);
    QCOMPARE(text, QStringLiteral("Chargement Driver NT : Erreur !"));
    QCOMPARE(shownBy, qApp->thread());
  }

  // A flood of one text is one box with its count; the same text coming again while that box
  // is up is one more box, and never two boxes at once.
  void pluginMessageFloodIsOneBoxAtATime() {
    QtPlatformServices services;
    RegisterPluginMessageTarget(&services);
    ModalDriver driver;
    QStringList shown;
    int boxesUp = 0, mostUp = 0;
    const char* text = "Port COM1 introuvable";
    auto answer = [&](QMessageBox* box, int comeAgain) {
      // Counts the boxes being answered at this moment. A second box opened from inside the click
      // or the repeated calls would be answered before the decrement and raise the maximum to 2.
      mostUp = std::max(mostUp, ++boxesUp);
      shown << box->text();
      // Sent before the click, so these repeats arrive while the first box is still up.
      for (int i = 0; i < comeAgain; ++i) velnoris_plugin_message(text);
      box->button(QMessageBox::Ok)->click();
      --boxesUp;
    };
    driver.ThenOn<QMessageBox>([&](QMessageBox* box) { answer(box, 3); });
    driver.ThenOn<QMessageBox>([&](QMessageBox* box) { answer(box, 0); });
    // All 1000 calls are made without returning to the event loop, so they collect into one box:
    // the text once, plus 999 repeats.
    for (int i = 0; i < 1000; ++i) velnoris_plugin_message(text);
    QTRY_VERIFY_WITH_TIMEOUT(driver.Done() || driver.GaveUp(), 5000);
    QVERIFY(!driver.GaveUp());
    // The three calls made during the first box give one more: the text once, plus 2 repeats. The
    // outer parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(shown, (QStringList{QStringLiteral("Port COM1 introuvable\n(r\u00e9p\u00e9t\u00e9 999 fois)"),
                                 QStringLiteral("Port COM1 introuvable\n(r\u00e9p\u00e9t\u00e9 2 fois)")}));
    QCOMPARE(mostUp, 1);
  }

  // The services stop taking plug-in messages when they go (a plug-in unloaded at exit may
  // still report): the text then goes to stderr and no box is shown.
  void pluginMessageAfterTheServicesAreGoneShowsNoBox() {
    { QtPlatformServices gone; RegisterPluginMessageTarget(&gone); }
    QTimer failsafe;  // a box shown here would wait for an answer: close it and fail below
    bool boxShown = false;
    failsafe.setInterval(10);
    connect(&failsafe, &QTimer::timeout, this, [&boxShown] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxShown = true;
        box->close();
      }
    });
    // Must run before the call: a box opened inside it would block there, and only its own event
    // loop could let this timer close it.
    failsafe.start();
    velnoris_plugin_message("OUPS !");
    QVERIFY(!boxShown);
  }

  void questionFromAnotherThreadGetsTheUsersAnswer() {
    QtPlatformServices services;
    ModalDriver driver;
    driver.ThenOn<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    // -1 means that no answer has come yet; the wait below ends when it changes.
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = static_cast<int>(services.AskYesNoCancel("Oui ?")); });
    // The worker blocks in its question while the box needs this thread's event loop, so events
    // are processed here first. Joining straight away would leave each thread waiting for the
    // other.
    QTRY_VERIFY_WITH_TIMEOUT(answer.load() != -1 || driver.GaveUp(), 5000);
    worker.join();
    QCOMPARE(answer.load(), static_cast<int>(Answer::Yes));
  }
};

}  // namespace velnoris

// Creates the application object that qApp refers to, then runs the private slots in the order
// they are declared.
QTEST_MAIN(velnoris::MessageBoxesTest)
#include "tst_message_boxes.moc"
