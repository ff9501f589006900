// The binding table: one handler for every command, in the command table's order, none empty;
// bound, every action of the window runs one; and a row runs its own command, not a neighbour's.
#include <QAction>
#include <QtTest>
#include <functional>

#include "common/clock.h"
#include "engine/core.h"
#include "tests/support/fake_clock.h"
#include "tests/ui/chart/capture_fill.h"
#include "tests/ui/main/main_window_on_core.h"
#include "ui/main/command_bindings.h"
#include "ui/main/frm_main.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {
namespace {

using C = CommandId;

using Window = test_support::MainWindowOnCore;

std::size_t PointsHeld(const series::ChartSeries& series) {
  std::size_t points = 0;
  for (int c = 0; c < series::kSeriesCount; ++c) points += series[c].Count();
  return points;
}

}  // namespace

class CommandBindingsTest : public QObject {
  Q_OBJECT

 private slots:
  void everyCommandHasItsRowInOrder() {
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
      const char* name = kCommands[i].name;
      QVERIFY2(kCommandBindings[i].id == kCommands[i].id, name);
      QVERIFY2(kCommandBindings[i].run != nullptr, name);
    }
  }

  // Before the binding no action runs anything; after it every one does, the legend click too.
  void bindingGivesEveryActionAHandler() {
    Window w;
    for (const CommandInfo& info : kCommands) QVERIFY2(!w.main.HasCommandHandler(info.id), info.name);
    BindCommands(w.main, w.core, w.platform);
    for (const CommandInfo& info : kCommands) QVERIFY2(w.main.HasCommandHandler(info.id), info.name);
  }

  // Commands whose effect shows on the core without a dialog, each run from its action.
  void rowsRunTheirOwnCommand_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("zoomAfter");
    QTest::addColumn<bool>("pointsKept");
    QTest::addColumn<int>("alarmsAfter");
    QTest::newRow("Zoom avant") << static_cast<int>(C::ChartZoomPlus) << 115 << true << 3;
    QTest::newRow("Zoom arri\u00e8re") << static_cast<int>(C::ChartZoomMinus) << 105 << true << 3;
    QTest::newRow("Reset du zoom") << static_cast<int>(C::ChartZoomReset) << 100 << true << 3;
    QTest::newRow("Effacer tous les relev\u00e9s") << static_cast<int>(C::ChartClearAll) << 110 << false << 3;
    QTest::newRow("Reset compteur alarmes") << static_cast<int>(C::AlarmResetCount) << 110 << true << 0;
  }
  void rowsRunTheirOwnCommand() {
    QFETCH(int, command);
    QFETCH(int, zoomAfter);
    QFETCH(bool, pointsKept);
    QFETCH(int, alarmsAfter);
    Window w;
    BindCommands(w.main, w.core, w.platform);
    chart::test_support::FillLikeCapture(w.core.series, 20, 0.1);
    w.core.CurrentZoom = 110;
    w.core.capture.AlarmTotal = 3;
    w.main.Action(static_cast<C>(command))->trigger();
    QCOMPARE(w.core.CurrentZoom, zoomAfter);
    QCOMPARE(PointsHeld(w.core.series) > 0, pointsKept);
    QCOMPARE(static_cast<int>(w.core.capture.AlarmTotal), alarmsAfter);
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::CommandBindingsTest)
#include "tst_command_bindings.moc"
