// A status panel draws what a label with the same settings draws, for the texts and alignments
// of the main window's panels, after its text changed too (the laid-out text must follow).
#include <QAccessible>
#include <QLabel>
#include <QtTest>

#include "ui/main/panel_label.h"

using velnoris::PanelLabel;

namespace {

template <typename Label>
QImage Drawn(const QString& text, Qt::Alignment align, int width, const QStringList& before = {}) {
  Label label;
  label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label.setAutoFillBackground(true);
  label.setAlignment(align);
  label.setFixedSize(width, 20);
  for (const QString& shown : before) {
    label.setText(shown);
    (void)label.grab();  // laid out for the texts before
  }
  label.setText(text);
  return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class PanelLabelTest : public QObject {
  Q_OBJECT

 private slots:
  void drawsWhatALabelDraws_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("before");
    const int left = Qt::AlignLeft | Qt::AlignVCenter, centre = Qt::AlignCenter;
    QTest::newRow("run indicator") << QStringLiteral(">") << centre << 20 << QStringList();
    QTest::newRow("run indicator, next") << QStringLiteral("|") << centre << 20 << QStringList{QStringLiteral(">")};
    QTest::newRow("empty") << QString() << centre << 20 << QStringList{QStringLiteral(">")};
    // The run indicator's cycle comes back to texts laid out before; more texts than are kept
    // bring the first back laid out anew.
    const QStringList cycle{QStringLiteral(">"), QStringLiteral(" >"), QStringLiteral("  >"), QStringLiteral("   >")};
    QTest::newRow("run indicator, cycled") << QStringLiteral(" >") << centre << 40 << cycle + cycle;
    QStringList many;
    for (int k = 0; k < 9; ++k) many << QString(k, QLatin1Char(' ')) + QStringLiteral("x");
    QTest::newRow("more texts than kept") << QStringLiteral("x") << centre << 60 << many;
    QTest::newRow("alarms") << QStringLiteral("Alarmes : 89 (4)") << left << 100 << QStringList();
    QTest::newRow("state, accents") << QStringLiteral("Acquisition terminée (Start = F9)...") << left << 240
                                    << QStringList{QStringLiteral("Acquisition en cours (Stop = F10)...")};
    QTest::newRow("too long: cut at the frame") << QStringLiteral("Acquisition en cours (Stop = F10)...") << left
                                                << 60 << QStringList();
    QTest::newRow("right") << QStringLiteral("Enr. - 65") << int(Qt::AlignRight | Qt::AlignVCenter) << 90 << QStringList();
  }
  void drawsWhatALabelDraws() {
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(int, width);
    QFETCH(QStringList, before);
    const QImage expected = Drawn<QLabel>(text, Qt::Alignment(align), width, before);
    const QImage actual = Drawn<PanelLabel>(text, Qt::Alignment(align), width, before);
    QCOMPARE(actual.size(), expected.size());
    int differences = 0;
    for (int y = 0; y < actual.height(); ++y)
      for (int x = 0; x < actual.width(); ++x) differences += actual.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    QCOMPARE(differences, 0);
  }

  // Screen readers read a panel as a label.
  void isALabelForAssistiveTechnology() {
    PanelLabel label;
    label.setText(QStringLiteral("Alarmes : 0 (0)"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&label);
    QVERIFY(a != nullptr);
    QCOMPARE(a->role(), QAccessible::StaticText);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Alarmes : 0 (0)"));
  }
};

QTEST_MAIN(PanelLabelTest)
#include "tst_panel_label.moc"
