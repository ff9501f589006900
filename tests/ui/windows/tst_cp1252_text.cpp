// The edge between cp1252 core text and Qt strings: accents, the 0x80-0x9F block, and bytes
// that Windows leaves undefined all survive the round trip.
#include <QtTest>

#include <string>

#include "ui/windows/cp1252_text.h"

namespace velnoris {

class TestCp1252Text : public QObject {
  Q_OBJECT

 private slots:
  void convertsBothWays_data() {
    QTest::addColumn<QByteArray>("cp1252");
    QTest::addColumn<QString>("unicode");
    QTest::newRow("ascii") << QByteArray("Plugins") << QStringLiteral("Plugins");
    // The literal is split before "es" because a hex escape takes in every hex digit after it:
    // "\xE9es" would be read as \xE9e followed by "s".
    QTest::newRow("accents") << QByteArray("Remerciements \xE0 entr\xE9" "es")
                             << QStringLiteral("Remerciements \u00e0 entr\u00e9" "es");
    QTest::newRow("euro and quotes") << QByteArray("\x80 \x93x\x94")
                                     << QStringLiteral("\u20ac \u201cx\u201d");
    // Byte 0x81 has no character in cp1252, so it maps to the control code of the same number,
    // U+0081, and comes back as 0x81 instead of being lost.
    QTest::newRow("undefined byte") << QByteArray("a\x81" "b") << QStringLiteral("a\u0081b");
    QTest::newRow("empty") << QByteArray() << QString();
  }
  void convertsBothWays() {
    QFETCH(QByteArray, cp1252);
    QFETCH(QString, unicode);
    const std::string bytes(cp1252.constData(), static_cast<std::size_t>(cp1252.size()));
    QCOMPARE(FromCp1252(bytes), unicode);
    QCOMPARE(ToCp1252(unicode), bytes);
  }

  void unmappableCharactersBecomeQuestionMarks() {
    // U+0416 has no cp1252 byte and turns into "?", while the accent after it still converts, so
    // one unmappable character does not spoil the rest.
    QCOMPARE(ToCp1252(QStringLiteral("\u0416 \u00e9")), std::string("? \xE9"));
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::TestCp1252Text)
#include "tst_cp1252_text.moc"
