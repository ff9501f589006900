// Axis labels drawn over their plain background from a kept image light exactly the pixels of
// the text drawn there, at any fraction of a pixel and at a whole device scale; on a device
// that is not a raster image they are drawn as text.
#include <QPicture>
#include <QtTest>

#include "ui/chart/chart_renderer.h"
#include "ui/chart/text_cache.h"

using velnoris::chart::ChartFont;
using velnoris::chart::TextCache;

namespace {

const QColor kGrey(128, 128, 128);

enum class Way { Text, Over };

QImage Drawn(Way way, int scale, const QList<QPointF>& at, const QString& text, int dpi = 96) {
  QImage image(QSize(200, 40) * scale, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  image.fill(kGrey);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(ChartFont());
  painter.setPen(Qt::black);
  TextCache& texts = TextCache::For(painter);
  for (const QPointF& p : at) {
    if (way == Way::Text) texts.Draw(painter, p, text);
    else texts.DrawOver(painter, p, text, kGrey);
  }
  return image;
}

int Differences(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

}  // namespace

class TextCacheTest : public QObject {
  Q_OBJECT

 private slots:
  void drawnOverTheBackgroundAsTheText_data() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<QList<QPointF>>("at");
    QTest::addColumn<int>("dpi");
    const QList<QPointF> whole{{10, 5}};
    // Apart, as labels are: an image covers its text's box and a pixel either side.
    const QList<QPointF> fractions{{10.37, 3.25}, {60.37, 22.25}};
    // The same text later at another fraction of a pixel: drawn as text there.
    const QList<QPointF> another{{10.37, 3.25}, {80.8, 22.5}};
    for (int scale : {1, 2}) {
      QTest::addRow("whole pixels, scale %d", scale) << scale << whole << 96;
      QTest::addRow("fractions, scale %d", scale) << scale << fractions << 96;
      QTest::addRow("another fraction, scale %d", scale) << scale << another << 96;
    }
    // A screen of another resolution: the text is laid out for it, in the image too.
    QTest::addRow("120 dpi") << 1 << fractions << 120;
  }
  void drawnOverTheBackgroundAsTheText() {
    QFETCH(int, scale);
    QFETCH(QList<QPointF>, at);
    QFETCH(int, dpi);
    const QString text = QStringLiteral("12/03/24-14:05:09");
    const QImage expected = Drawn(Way::Text, scale, at, text, dpi);
    const QImage actual = Drawn(Way::Over, scale, at, text, dpi);
    QVERIFY(Differences(expected, Drawn(Way::Text, scale, {}, text, dpi)) > 50);  // the text shows
    QCOMPARE(Differences(actual, expected), 0);
  }

  // Another ink is another image: a label never comes out in the colour of an earlier one.
  void inkOfTheDrawing() {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(kGrey);
    QPainter painter(&image);
    painter.setFont(ChartFont());
    TextCache& texts = TextCache::For(painter);
    painter.setPen(Qt::black);
    texts.DrawOver(painter, QPointF(10, 5), QStringLiteral("88"), kGrey);
    painter.setPen(Qt::red);
    texts.DrawOver(painter, QPointF(60, 5), QStringLiteral("88"), kGrey);
    painter.end();
    int red = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 55; x < 100; ++x) red += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 100;
    QVERIFY2(red > 10, qPrintable(QString::number(red)));
  }

  // A recording keeps the text as text, not an image: played back it is the text drawn.
  void recordedAsText() {
    const QString text = QStringLiteral("-12,5");
    QPicture over, plain;
    for (QPicture* picture : {&over, &plain}) {
      QPainter painter(picture);
      painter.setFont(ChartFont());
      painter.setPen(Qt::black);
      TextCache& texts = TextCache::For(painter);
      if (picture == &over) texts.DrawOver(painter, QPointF(10.5, 5.5), text, kGrey);
      else texts.Draw(painter, QPointF(10.5, 5.5), text);
    }
    QCOMPARE(over.size(), plain.size());
    QCOMPARE(QByteArray(over.data(), over.size()), QByteArray(plain.data(), plain.size()));
  }
};

QTEST_MAIN(TextCacheTest)
#include "tst_text_cache.moc"
