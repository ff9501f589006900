// The plug-ins window: its seven columns, the rows of a scan list in list order with the cp1252
// texts shown in Unicode, the five plug-ins of the built program folder, and the modal showing
// that brings a minimised window back first and only hides it afterwards.
#include <QHeaderView>
#include <QTimer>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

#include <string>
#include <vector>

#include "engine/core.h"
#include "host/plugin_registry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "ui/base/core_text.h"
#include "ui/windows/frm_plugins.h"

namespace velnoris {
namespace {

// Reads as many texts as the list has columns, so comparing a row also checks the column count.
// The row must exist, as topLevelItem() gives null past the end; callers compare the row count
// first, and a failed QCOMPARE leaves the test there.
QStringList RowTexts(const QTreeWidget& list, int row) {
  QStringList texts;
  const QTreeWidgetItem* item = list.topLevelItem(row);
  for (int c = 0; c < list.columnCount(); ++c) texts << item->text(c);
  return texts;
}

}  // namespace

class TestFrmPlugins : public QObject {
  Q_OBJECT

 private slots:
  void windowAndColumns() {
    TfmPlugins window;
    QCOMPARE(window.objectName(), QStringLiteral("fmPlugins"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Plugins"));
    QCOMPARE(window.size(), QSize(610, 198));
    QCOMPARE(window.font().family(), QStringLiteral("Arial"));
    QCOMPARE(window.font().pointSize(), 8);

    const QTreeWidget& list = *window.lvPlugins();
    QCOMPARE(list.objectName(), QStringLiteral("lvPlugins"));
    const QStringList captions{"Fichier",  "ShortDesc", "Description", "Ent. Anal.",
                               "Ent. Num.", "Res. CAN",  "FS CAN"};
    // In caption order. ShortDesc is 1 pixel wide: practically invisible, yet still column 1, so
    // the columns after it keep their indexes. The widths add up to 90 + 1 + 290 + 4 * 65 = 641,
    // more than the 610 pixels of the window.
    const QList<int> widths{90, 1, 290, 65, 65, 65, 65};
    QCOMPARE(list.columnCount(), 7);
    for (int c = 0; c < 7; ++c) {
      QCOMPARE(list.headerItem()->text(c), captions[c]);
      QCOMPARE(list.header()->sectionSize(c), widths[c]);
    }
    QVERIFY(!list.header()->sectionsClickable());
    // With sorting enabled, QTreeWidget would reorder the rows and lose the order of the scan.
    QVERIFY(!list.isSortingEnabled());
    QVERIFY(!list.rootIsDecorated());
    // The list fills the whole window.
    window.show();
    // Compared only after show(), since a layout may place its children no earlier than that.
    QCOMPARE(list.geometry(), window.rect());
  }

  // Under the list, once the start-up has told it: the layout and where each file lives.
  void fileLayoutUnderTheList() {
    TfmPlugins window;
    window.show();
    window.ShowFileLayout("Disposition : install\xE9" "e\n  R\xE9glages : /home/u/.config/velnoris/velnoris.ini\n");
    QVERIFY(window.lblFileLayout()->isVisible());
    QCOMPARE(window.lblFileLayout()->text(),
             QString::fromUtf8("Disposition : installée\n  Réglages : /home/u/.config/velnoris/velnoris.ini"));
    QVERIFY(window.lvPlugins()->geometry().bottom() < window.lblFileLayout()->geometry().top());
  }

  void rowsInListOrder() {
    // The view keeps the order it is given, even one that is not sorted.
    const std::vector<TPluginEntry> entries{
        {"ZED.HWL", "court", "Entr\xE9" "es s\xE9rie", "14", "0", "10 bits", "5,00 V"},
        {"ALPHA.HWL", "", "", "0", "4", "-", "-"},
    };
    TfmPlugins window;
    window.ShowPluginList(entries);
    const QTreeWidget& list = *window.lvPlugins();
    QCOMPARE(list.topLevelItemCount(), 2);
    QCOMPARE(RowTexts(list, 0),
             (QStringList{"ZED.HWL", "court", QStringLiteral("Entr\u00e9" "es s\u00e9rie"), "14",
                          "0", "10 bits", "5,00 V"}));
    QCOMPARE(RowTexts(list, 1), (QStringList{"ALPHA.HWL", "", "", "0", "4", "-", "-"}));

    window.ShowPluginList({});  // no loadable library: the headers and no row
    // A new list replaces the rows instead of adding to them: the two from before are gone, while
    // the columns stay.
    QCOMPARE(list.topLevelItemCount(), 0);
    QCOMPARE(list.columnCount(), 7);
  }

  // A cell is one line: a plug-in's text is shown as the plug-in gives it, line ends included,
  // not broken into the lines of a taller row.
  void cellsKeepThePluginsLineEnds() {
    TfmPlugins window;
    window.ShowPluginList({{"A.HWL", "court\r\n", "Entr\xE9" "es\r\ns\xE9rie", "1", "0", "-", "-"}});
    const QTreeWidgetItem* row = window.lvPlugins()->topLevelItem(0);
    QCOMPARE(row->text(1), QStringLiteral("court\r\n"));
    QCOMPARE(row->text(2), QStringLiteral("Entr\u00e9" "es\r\ns\u00e9rie"));
  }

  void fivePluginsOfTheBuild() {
    test_support::FakePlatform platform;
    test_support::FakeClock clock;
    Core core(platform, clock, ',');
    core.paths.ProgramDir = std::string(VELNORIS_BIN_DIR) + "/";
    ScanPlugins(core.host, core);

    TfmPlugins window;
    window.ShowPluginList(core.host.PluginList);
    const QTreeWidget& list = *window.lvPlugins();
    QCOMPARE(list.topLevelItemCount(), 5);
    const QStringList files{"_SIMULATION.HWL", "MIRAVEL.HWL", "PARLIN.HWL", "PARMUX.HWL",
                            "SERLIN.HWL"};
    for (int row = 0; row < 5; ++row) {
      QCOMPARE(list.topLevelItem(row)->text(0), files[row]);
      const TPluginEntry& entry = core.host.PluginList[static_cast<std::size_t>(row)];
      QCOMPARE(list.topLevelItem(row)->text(1), FromCp1252(entry.ShortDesc));
    }
    QCOMPARE(RowTexts(list, 0),
             (QStringList{"_SIMULATION.HWL",
                          QStringLiteral("64 entr\u00e9" "es anal. / 64 entr\u00e9" "es num. "
                                         "simul\u00e9" "es"),
                          QStringLiteral("64 entr\u00e9" "es analogique / 64 entr\u00e9" "es "
                                         "num\u00e9riques simul\u00e9" "es"),
                          "64", "64", "-", "-"}));
    QCOMPARE(RowTexts(list, 1).mid(2),
             (QStringList{QStringLiteral("Interface 11 entr\u00e9" "es analogiques bas\u00e9" "e "
                                         "sur le Miravel"),
                          "14", "0", "10 bits", "5,00 V"}));
    QCOMPARE(RowTexts(list, 4).mid(3), (QStringList{"0", "4", "-", "-"}));
  }

  void shownModallyRestoredFromMinimised() {
    TfmPlugins window;
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    bool seenModal = false;
    // Starts as minimised, and seenModal as false, so both checks fail if the callback never runs.
    Qt::WindowStates stateWhileShown = Qt::WindowMinimized;
    // Queued before ShowModal() because that call returns only once the window is closed. The zero
    // timer fires inside its event loop, notes the state while the window is up, then closes it;
    // without the close the test would hang.
    QTimer::singleShot(0, &window, [&] {
      seenModal = window.isModal() && window.isVisible();
      stateWhileShown = window.windowState();
      window.close();
    });
    window.ShowModal();
    QVERIFY(seenModal);
    // Window states are flags, so only the minimised bit is tested and others, such as the active
    // one, do not matter.
    QVERIFY(!(stateWhileShown & Qt::WindowMinimized));
    // Closing only hid it: it shows again with its rows.
    QVERIFY(!window.isVisible());
    // The window lives on the stack and is used again here, so closing must not delete it.
    window.ShowPluginList({{"A.HWL", "", "", "0", "0", "-", "-"}});
    // The first timer fired once only; this second showing needs its own to end.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    window.ShowModal();
    QCOMPARE(window.lvPlugins()->topLevelItemCount(), 1);
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::TestFrmPlugins)
#include "tst_frm_plugins.moc"
