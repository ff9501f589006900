// The edge between cp1252 core text and Qt strings: accents, the 0x80-0x9F block, and bytes
// that Windows leaves undefined all survive the round trip; text shown over several lines has
// its Windows line ends turned into Qt's, one-line text keeps them; paths keep their bytes.
#include <QtTest>

#include <string>

#include "ui/base/core_text.h"

namespace velnoris {

class TestCoreText : public QObject {
  Q_OBJECT

 private slots:
  void convertsBothWays_data() {
    QTest::addColumn<QByteArray>("cp1252");
    QTest::addColumn<QString>("unicode");
    QTest::newRow("ascii") << QByteArray("Plugins") << QStringLiteral("Plugins");
    QTest::newRow("accents") << QByteArray("Remerciements \xE0 entr\xE9" "es")
                             << QStringLiteral("Remerciements \u00e0 entr\u00e9" "es");
    QTest::newRow("euro and quotes") << QByteArray("\x80 \x93x\x94")
                                     << QStringLiteral("\u20ac \u201cx\u201d");
    QTest::newRow("undefined byte") << QByteArray("a\x81" "b") << QStringLiteral("a\u0081b");
    QTest::newRow("empty") << QByteArray() << QString();
  }
  void convertsBothWays() {
    QFETCH(QByteArray, cp1252);
    QFETCH(QString, unicode);
    const std::string bytes(cp1252.constData(), static_cast<std::size_t>(cp1252.size()));
    QCOMPARE(FromCp1252(bytes), unicode);
    QCOMPARE(ToCore(unicode), bytes);
  }

  void unmappableCharactersBecomeQuestionMarks() {
    QCOMPARE(ToCore(QStringLiteral("\u0416 \u00e9")), std::string("? \xE9"));
  }

  // Message boxes, labels and edits break lines on LF only: they take FromCore. List cells,
  // captions, hints and legend titles show the text as the core holds it: FromCp1252.
  void lineEnds_data() {
    QTest::addColumn<QByteArray>("cp1252");
    QTest::addColumn<QString>("asHeld");
    QTest::addColumn<QString>("overLines");
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("lone CR") << QByteArray("a\rb") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("LF") << QByteArray("a\nb") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
    QTest::newRow("CR before CR LF") << QByteArray("a\r\r\nb") << QStringLiteral("a\r\r\nb")
                                     << QStringLiteral("a\n\nb");
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("accent then CR LF") << QByteArray("donn\xE9" "es\r\n")
                                       << QStringLiteral("donn\u00e9" "es\r\n")
                                       << QStringLiteral("donn\u00e9" "es\n");
  }
  void lineEnds() {
    QFETCH(QByteArray, cp1252);
    QFETCH(QString, asHeld);
    QFETCH(QString, overLines);
    const std::string bytes(cp1252.constData(), static_cast<std::size_t>(cp1252.size()));
    QCOMPARE(FromCp1252(bytes), asHeld);
    QCOMPARE(FromCore(bytes), overLines);
  }

  void coreTextCrossesTheEdge() {
    QCOMPARE(FromCore("a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\nd"));
    QCOMPARE(FromCore("donn\xE9" "es \x80 \x9C"), QStringLiteral("donn\u00e9es \u20ac \u0153"));
    QCOMPARE(ToCore(QStringLiteral("donn\u00e9es \u20ac")), std::string("donn\xE9" "es \x80"));
    QCOMPARE(ToCore(QStringLiteral("\u0151")), std::string("?"));  // no cp1252 byte for it
    // Paths keep the file system's bytes (UTF-8), never cp1252.
    const std::string utf8Path = "/tmp/donn\xC3\xA9" "es.dat";
    QCOMPARE(PathFromCore(utf8Path), QStringLiteral("/tmp/donn\u00e9es.dat"));
    QCOMPARE(PathToCore(PathFromCore(utf8Path)), utf8Path);
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::TestCoreText)
#include "tst_core_text.moc"
