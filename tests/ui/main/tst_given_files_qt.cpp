// Files dropped on the main window and the "Fichiers récents" submenu.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include <string>
#include <vector>

#include "engine/core.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "ui/main/given_files_qt.h"

namespace velnoris {

// No real drag, second process or open menu is needed: the cases send the drop events themselves,
// call Add() directly and invoke the menu's signal by name. Callbacks store what they receive in a
// local list, where one element stands for one call.
class TestGivenFilesQt : public QObject {
  Q_OBJECT

 private slots:
  void droppedLocalFilesAreOpenedOthersRefused() {
    QMainWindow window;
    std::vector<std::vector<std::string>> opened;
    new FileDropTarget(window, [&opened](const std::vector<std::string>& files) { opened.push_back(files); });
    QVERIFY(window.acceptDrops());

    QMimeData local;
    // The space in the first name checks that the callback gets a plain path, not the
    // percent-encoded form of a URL. The files needn't exist, as the callback only records their
    // names.
    local.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.dat")), QUrl::fromLocalFile(QStringLiteral("/tmp/c.hwc"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the event's accepted state can be read at once.
    QCoreApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    QVERIFY(drop.isAccepted());
    // One call for the whole drop, holding both paths in the order of the URLs.
    QCOMPARE(opened.size(), std::size_t{1});
    QCOMPARE(opened[0], (std::vector<std::string>{"/tmp/a b.dat", "/tmp/c.hwc"}));

    // A web link among them: the whole drop is refused.
    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.dat")), QUrl(QStringLiteral("https://example.org/b.dat"))});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &mixed, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &refused);
    QVERIFY(!refused.isAccepted());
    QDropEvent mixedDrop(QPointF(5, 5), Qt::CopyAction, &mixed, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent although the drag was refused, to check that the drop handler turns it down
    // by itself: the count stays at 1.
    QCoreApplication::sendEvent(&window, &mixedDrop);
    QCOMPARE(opened.size(), std::size_t{1});
  }

  // Handed-over files wait while the window is busy (a modal dialog, a plug-in call), then come
  // in one piece, in their order, from the event loop.
  void handedOverFilesWaitUntilTheWindowIsFree() {
    bool busy = true;
    std::vector<std::vector<std::string>> opened;
    // Both lambdas capture by reference, so setting busy to false further down is seen the next
    // time the object asks.
    HandedOverFiles files([&busy] { return busy; },
                          [&opened](const std::vector<std::string>& paths) { opened.push_back(paths); });
    files.Add({"/a.dat"});
    files.Add({"/b.dat", "/c.hwc"});
    QVERIFY(opened.empty());  // never inside the call that received them
    // Runs the event loop while the window is still busy, so that a delivery that ignored busy
    // would have time to happen.
    QTest::qWait(300);
    QVERIFY(opened.empty());
    QVERIFY(files.Waiting());
    busy = false;
    // Keeps running the event loop until the files arrive, and fails after 5 seconds. The two
    // Add() calls must then have given one call with three paths.
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), std::size_t{1}, 5000);
    QCOMPARE(opened[0], (std::vector<std::string>{"/a.dat", "/b.dat", "/c.hwc"}));
    QVERIFY(!files.Waiting());
  }

  void recentFilesNewestFirstBeforeTheLastSeparator() {
    test_support::FakePlatform platform;
    test_support::FakeClock clock;
    Core core(platform, clock, '.');
    QMenu file;
    file.addAction(QStringLiteral("Ouvrir"));
    file.addSeparator();
    QAction* quit = file.addAction(QStringLiteral("Quitter"));
    std::vector<std::string> opened;
    QMenu* recent = AddRecentFilesMenu(file, core.recentFiles, [&opened](const std::string& path) { opened.push_back(path); });
    QCOMPARE(recent->title(), QString::fromUtf8("Fichiers récents"));
    const QList<QAction*> items = file.actions();
    const auto at = items.indexOf(recent->menuAction());
    // The menu becomes Ouvrir, separator, recent files, separator, Quitter: the submenu is at 2
    // and Quitter at 4. Position 0, two before the submenu, must not be a separator, or there
    // would be two in a row.
    QCOMPARE(at + 2, items.indexOf(quit));
    QVERIFY(items[at - 1]->isSeparator() && items[at + 1]->isSeparator());
    QVERIFY(!items[at - 2]->isSeparator());

    QCOMPARE(recent->actions().size(), 1);
    QVERIFY(!recent->actions()[0]->isEnabled());  // nothing yet
    core.recentFiles.files = {"/d/R&D.dat", "/c/banc.hwc"};
    // Stands for the user opening the submenu: its entries are rebuilt on this signal, so the list
    // set just above shows only from here on.
    QMetaObject::invokeMethod(recent, "aboutToShow");
    const QList<QAction*> entries = recent->actions();
    QCOMPARE(entries.size(), 2);
    // "&1" makes the digit the entry's shortcut key, and the ampersand of "R&D" is doubled so that
    // the menu shows it instead of taking it as another shortcut mark.
    QCOMPARE(entries[0]->text(), QStringLiteral("&1 R&&D.dat"));
    QCOMPARE(entries[1]->text(), QStringLiteral("&2 banc.hwc"));
    QCOMPARE(entries[1]->toolTip(), QStringLiteral("/c/banc.hwc"));
    // The entry shows only the file name, yet the callback must receive the full path.
    entries[1]->trigger();
    QCOMPARE(opened, std::vector<std::string>{"/c/banc.hwc"});
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::TestGivenFilesQt)
#include "tst_given_files_qt.moc"
