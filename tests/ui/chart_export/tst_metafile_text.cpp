// Where the metafiles put their texts: every label and legend entry of a chart, read back from
// the WMF by our reader and by libwmf, and from the EMF, starts where the bitmap of the same
// chart shows its letters.
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "metafile_reading.h"
#include "sample_chart.h"
#include "ui/chart_export/chart_export.h"

using namespace velnoris;
using namespace velnoris::test;

namespace {

const QSize kSize(800, 450);

struct PlacedText {
  QString text;
  QPointF origin;  // the baseline's left end, in pixels of the picture
};

// The records' text origins, scaled from metafile units to pixels.
std::vector<PlacedText> WmfTexts(const QByteArray& wmf) {
  const Picture picture = ReadWmf(wmf);
  const double perPixel = U16At(wmf, 14) / 96.0;  // the header's units per inch, at 96 dpi
  std::vector<PlacedText> texts;
  std::size_t next = 0;
  for (const Record& r : picture.records) {
    if (r.type != 0x0A32) continue;  // ExtTextOut: y, x, then the text
    const QString text = next < picture.texts.size() ? picture.texts[next] : QString();
    ++next;
    texts.push_back({text, QPointF(I16At(r.params, 2) / perPixel, I16At(r.params, 0) / perPixel)});
  }
  return texts;
}

std::vector<PlacedText> EmfTexts(const QByteArray& emf) {
  const Picture picture = ReadEmf(emf);
  // Page units over pixels: the window's extent against the viewport's.
  double windowWidth = 0, viewportWidth = 0;
  for (const Record& r : picture.records) {
    if (r.type == 9) windowWidth = I32At(r.params, 0);
    if (r.type == 11) viewportWidth = I32At(r.params, 0);
  }
  const double perPixel = viewportWidth > 0 ? windowWidth / viewportWidth : 1.0;
  std::vector<PlacedText> texts;
  std::size_t next = 0;
  for (const Record& r : picture.records) {
    if (r.type != 84) continue;  // ExtTextOutW: bounds, mode, scales, then the reference point
    const QString text = next < picture.texts.size() ? picture.texts[next] : QString();
    ++next;
    texts.push_back({text, QPointF(I32At(r.params, 28) / perPixel, I32At(r.params, 32) / perPixel)});
  }
  return texts;
}

// libwmf's SVG places each letter by the translation of its transform, in the SVG's own
// units across its width. Turned letters (the axis title) are left out.
std::vector<QPointF> LibwmfTextOrigins(const QString& svg) {
  std::vector<QPointF> origins;
  const QRegularExpression width(QStringLiteral("<svg width=\"([0-9.]+)\""));
  const auto w = width.match(svg);
  const double scale = w.hasMatch() ? kSize.width() / w.captured(1).toDouble() : 1.0;
  const QString number = QStringLiteral("(-?[0-9.]+)");
  const QRegularExpression letter(QStringLiteral("<text[^>]*transform=\"matrix\\(") + number + " " + number + " " +
                                  number + " " + number + " " + number + " " + number + "\\)");
  for (auto it = letter.globalMatch(svg); it.hasNext();) {
    const auto m = it.next();
    if (std::abs(m.captured(2).toDouble()) > 1e-3) continue;
    origins.emplace_back(m.captured(5).toDouble() * scale, m.captured(6).toDouble() * scale);
  }
  return origins;
}

// Ink of a letter: a dark pixel within the first letter's box above and at the baseline.
bool InkNear(const QImage& bitmap, QPointF origin) {
  const int x0 = static_cast<int>(origin.x()), y0 = static_cast<int>(origin.y());
  for (int y = y0 - 10; y <= y0 + 1; ++y)
    for (int x = x0 - 1; x <= x0 + 8; ++x)
      if (bitmap.rect().contains(x, y) && qGray(bitmap.pixel(x, y)) < 110) return true;
  return false;
}

QImage Bitmap() {
  QImage image(kSize, QImage::Format_RGB32);
  QPainter painter(&image);
  DrawSampleChart(painter, QRect(QPoint(0, 0), kSize));
  return image;
}

}  // namespace

class TstMetafileText : public QObject {
  Q_OBJECT
 private slots:
  void textsStartOnTheBitmapsLetters_data();
  void textsStartOnTheBitmapsLetters();
  void libwmfPlacesTheTextsThere();
};

void TstMetafileText::textsStartOnTheBitmapsLetters_data() {
  QTest::addColumn<int>("format");
  QTest::newRow("wmf") << static_cast<int>(MetafileFormat::Wmf);
  QTest::newRow("emf") << static_cast<int>(MetafileFormat::Emf);
}

void TstMetafileText::textsStartOnTheBitmapsLetters() {
  QFETCH(int, format);
  const auto kind = static_cast<MetafileFormat>(format);
  const QByteArray file = RenderChartMetafile(kind, kSize, DrawSampleChart);
  const std::vector<PlacedText> texts = kind == MetafileFormat::Wmf ? WmfTexts(file) : EmfTexts(file);
  const QImage bitmap = Bitmap();
  int legend = 0;
  QVERIFY(texts.size() >= 3);
  for (const PlacedText& t : texts) {
    QVERIFY2(InkNear(bitmap, t.origin),
             qPrintable(QStringLiteral("%1 at %2, %3").arg(t.text).arg(t.origin.x()).arg(t.origin.y())));
    if (t.text == kLegendAnalog || t.text == kLegendQuoted) ++legend;
  }
  QCOMPARE(legend, 2);
}

void TstMetafileText::libwmfPlacesTheTextsThere() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString wmfPath = dir.filePath("chart.wmf"), svgPath = dir.filePath("chart.svg");
  QFile wmf(wmfPath);
  QVERIFY(wmf.open(QIODevice::WriteOnly));
  wmf.write(RenderChartMetafile(MetafileFormat::Wmf, kSize, DrawSampleChart));
  wmf.close();
  QProcess process;
  process.start(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), svgPath, wmfPath});
  QVERIFY(process.waitForFinished(20000));
  QCOMPARE(process.exitCode(), 0);
  QFile svgFile(svgPath);
  QVERIFY(svgFile.open(QIODevice::ReadOnly));
  const QString svgText = QString::fromLatin1(svgFile.readAll());
  const std::vector<QPointF> origins = LibwmfTextOrigins(svgText);
  QVERIFY(origins.size() >= static_cast<std::size_t>(kLegendAnalog.size() + kAxisLabel.size()));
  const QImage bitmap = Bitmap();
  for (const QPointF& origin : origins)
    QVERIFY2(InkNear(bitmap, origin), qPrintable(QStringLiteral("%1, %2").arg(origin.x()).arg(origin.y())));
}

QTEST_MAIN(TstMetafileText)
#include "tst_metafile_text.moc"
