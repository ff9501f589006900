// The desktop entry and the icon in the program folder: a desktop can start the program from
// them and show its picture.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

namespace velnoris {

namespace {

// Checks the entry and the icon in the folder that VELNORIS_BIN_DIR fixes at compile time.
// ReadEntry flattens the entry into a key map, and the paths found there are compared with ones
// built from that same folder. The icon is rendered into an in-memory image and judged by its
// pixels.
const QString kBin = QStringLiteral(VELNORIS_BIN_DIR);

// Splits each line at its first '=', so later ones stay in the value; a repeated key keeps its
// last value. A file that cannot be opened gives an empty map and leaves firstLine as it was.
QMap<QString, QString> ReadEntry(const QString& path, QString& firstLine) {
  QMap<QString, QString> keys;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
  firstLine = QString::fromUtf8(file.readLine()).trimmed();
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals > 0) keys.insert(line.left(equals), line.mid(equals + 1));
  }
  return keys;
}

}  // namespace

class DesktopEntryTest : public QObject {
  Q_OBJECT

 private slots:
  void entryStartsTheProgramOfItsFolder() {
    QString header;
    const QMap<QString, QString> entry = ReadEntry(kBin + QStringLiteral("/velnoris.desktop"), header);
    QCOMPARE(header, QStringLiteral("[Desktop Entry]"));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Velnoris"));
    QCOMPARE(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    // The quotes keep a folder with spaces in one argument; the launcher puts the chosen files in
    // place of %F.
    QCOMPARE(entry.value(QStringLiteral("Exec")),
             QLatin1Char('"') + kBin + QStringLiteral("/velnoris\" %F"));
    QCOMPARE(entry.value(QStringLiteral("TryExec")), kBin + QStringLiteral("/velnoris"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), kBin + QStringLiteral("/velnoris.svg"));
    QVERIFY(entry.value(QStringLiteral("Categories")).endsWith(QLatin1Char(';')));
  }

  void iconIsAValidPictureThatDrawsSomething() {
    QSvgRenderer icon(kBin + QStringLiteral("/velnoris.svg"));
    QVERIFY(icon.isValid());
    QCOMPARE(icon.defaultSize(), QSize(64, 64));
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; once cleared, an opaque centre can only come from the
    // icon.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.render(&painter);
    painter.end();
    // The panel covers the middle, the trace is green somewhere on it.
    QVERIFY(qAlpha(image.pixel(32, 32)) == 255);
    bool green = false;
    for (int x = 8; x < 56 && !green; ++x) {
      for (int y = 10; y < 46 && !green; ++y) {
        const QRgb p = image.pixel(x, y);
        // The red limit keeps white out: 255, 255, 255 passes the green half but fails the red
        // one.
        green = qGreen(p) > 200 && qRed(p) < 150;
      }
    }
    QVERIFY(green);
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::DesktopEntryTest)
#include "tst_desktop_entry.moc"
