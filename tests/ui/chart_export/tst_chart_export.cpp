// The chart outputs, each read back by a reader that is not ours where one exists: libwmf for
// the Windows metafile, poppler for the PDF, Qt's image and SVG readers; the metafile
// structures also by small readers written from the formats' descriptions.
#include <sys/resource.h>

#include <csignal>
#include <optional>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "common/errors.h"
#include "tests/support/small_file_system.h"
#include "metafile_reading.h"
#include "sample_chart.h"
#include "ui/chart_export/bmp_writer.h"
#include "ui/chart_export/chart_clipboard.h"
#include "ui/chart_export/chart_export.h"
#include "ui/chart_export/chart_print.h"

using namespace velnoris;
using namespace velnoris::test;

namespace {

// The BMP size check counts on this width: 800 pixels of 3 bytes make rows of 2,400, already a
// multiple of 4, so no padding enters the sum. The drawing being wider than tall is also what the
// landscape check on the PDF relies on.
const QSize kSize(800, 450);

// A file that cannot be opened gives a null array, so a missing file shows up in the caller's
// comparison or parse rather than here.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a program to its end (30 s at most); its standard output, or a null array on failure.
QByteArray Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // waitForFinished() is also false when the program could not be started, so a missing tool ends
  // up in the same null result as a crash, a timeout or a non-zero exit code.
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return QByteArray();
  }
  QByteArray out = process.readAllStandardOutput();
  // A tool that writes its result to a file may print nothing at all. Callers test isNull() for
  // failure, so a successful silent run has to come back as an empty array that is not null.
  return out.isNull() ? QByteArray("") : out;
}

struct SvgContent {
  bool wellFormed = false;
  int polylines = 0;
  std::vector<int> polylinePoints;
  // The limits start inverted so that the first point replaces all four. Without any polyline they
  // stay at 1e9 and -1e9, which a check that the traces reach both edges of the plot area then
  // refuses.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;  // of every polyline point, as written
  QString text;  // every text element's content, in order
};

SvgContent ReadSvg(const QString& xml) {
  SvgContent svg;
  QXmlStreamReader reader(xml);
  // atEnd() also turns true on a parse error, so malformed XML ends the loop and is told apart
  // afterwards by hasError().
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == u"polyline") {
      ++svg.polylines;
      const QString points = reader.attributes().value("points").toString().simplified();
      const QStringList pairs = points.split(' ', Qt::SkipEmptyParts);
      // Every pair counts as a point, even one that the loop below skips for not having two
      // numbers: the count can then be compared with that of the metafile record.
      svg.polylinePoints.push_back(static_cast<int>(pairs.size()));
      for (const QString& pair : pairs) {
        const QStringList xy = pair.split(',');
        if (xy.size() != 2) continue;
        svg.left = std::min(svg.left, xy[0].toDouble());
        svg.right = std::max(svg.right, xy[0].toDouble());
        svg.top = std::min(svg.top, xy[1].toDouble());
        svg.bottom = std::max(svg.bottom, xy[1].toDouble());
      }
    } else if (reader.name() == u"text" || reader.name() == u"tspan") {
      // This reads on to the element's end tag, nested tspans included, so a tspan inside a text
      // is not met again by the loop and its words are not added twice. The tspan name only
      // matters for one that stands outside a text element.
      svg.text += reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
  }
  svg.wellFormed = !reader.hasError();
  return svg;
}

bool HasRecord(const Picture& picture, uint32_t type) {
  return std::any_of(picture.records.begin(), picture.records.end(), [type](const Record& r) { return r.type == type; });
}

// The whole string has to be in a single text record: a label that was split over several records
// is not found.
bool HasText(const Picture& picture, const QString& text) {
  return std::find(picture.texts.begin(), picture.texts.end(), text) != picture.texts.end();
}

// The long trace: in `pieces` polylines or more of at most `maxPoints`, each piece starting
// where the last one ended, together holding at least `leastPoints`.
QString CheckLongTrace(const Picture& picture, std::size_t maxPoints, std::size_t pieces,
                       std::size_t leastPoints = kLongTracePoints * 9 / 10) {
  std::vector<const std::vector<Point16>*> found;
  for (const auto& line : picture.polylines) {
    if (line.size() > maxPoints) return QString("a polyline of %1 points").arg(line.size());
    // Shorter polylines are taken for the grid, the axes and the other traces and left out of the
    // joining check. A last piece of under 1,000 points is left out too, which the default minimum
    // of 18,000 of the 20,000 points has room for.
    if (line.size() >= 1000) found.push_back(&line);
  }
  if (found.size() < pieces) return QString("%1 pieces").arg(found.size());
  std::size_t points = found.front()->size();
  for (std::size_t i = 1; i < found.size(); ++i) {
    // The pieces are compared in record order, so a gap, an overlap or a piece written out of turn
    // is reported with its index. Where they join, the same point is stored twice.
    if (!(found[i]->front() == found[i - 1]->back())) return QString("piece %1 does not join").arg(i);
    // The shared point is counted once: pieces of 8,000, 8,000 and 4,002 points give 8,000 + 7,999
    // + 4,001 = 20,000.
    points += found[i]->size() - 1;
  }
  if (points < leastPoints) return QString("%1 points").arg(points);
  return QString();
}

// Makes every write beyond `bytes` in a file fail (EFBIG) while it lives.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so an instance should enclose just the export under
  // test. SIGXFSZ is ignored before the limit is lowered, since its default action would end the
  // test program instead of letting the write fail.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
    // limit again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit is restored first, so that no write can still meet it once the signal has its
    // earlier handler back.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// Each of these has to be known to ChartFileFormatOf(), whose result is dereferenced unchecked in
// failedExportLeavesNoFile().
const char* const kExtensions[] = {"bmp", "wmf", "svg", "pdf", "png"};

}  // namespace

class TstChartExport : public QObject {
  Q_OBJECT

 private slots:
  void wmfStructureAndClipping();
  void wmfReadByLibwmf();
  void emfStructure();
  void largeFilledShapeStaysWithinRecords();
  void imagesReadByLibwmf();
  void bmpHeaderAndPixels();
  void exportedFilesOpenInOtherReaders();
  void formatFromExtension();
  void printKeepsThePrintersChoice_data();
  void printKeepsThePrintersChoice();
  void failedExportLeavesNoFile_data();
  void failedExportLeavesNoFile();
  void failedOutputsTellTheFileAndTheReason_data();
  void failedOutputsTellTheFileAndTheReason();
  void clipboardCopies();
};

void TstChartExport::wmfStructureAndClipping() {
  const QByteArray wmf = RenderChartMetafile(MetafileFormat::Wmf, kSize, DrawSampleChart);
  const Picture picture = ReadWmf(wmf);
  QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));
  QVERIFY(picture.objectsDeclared >= picture.objectsUsed);
  // Each of these record types has to occur at least once; neither their order nor their number is
  // checked.
  for (uint32_t type : {0x02FAu, 0x02FCu, 0x02FBu, 0x012Du, 0x01F0u, 0x0325u, 0x041Bu, 0x0A32u, 0x0102u,
                        0x0209u, 0x012Eu, 0x020Bu, 0x020Cu}) {
    QVERIFY2(HasRecord(picture, type), qPrintable(QString::number(type, 16)));
  }
  QVERIFY(HasText(picture, kLegendAnalog));
  QVERIFY(HasText(picture, kLegendQuoted));
  QVERIFY(HasText(picture, kAxisLabel));
  QVERIFY(HasText(picture, QStringLiteral("Valeur")));

  // Logical units per pixel, from the placeable header's units per inch.
  const int scale = U16At(wmf, 14) / 96;
  // The division drops any remainder, so fewer than 96 units per inch would give 0 and reduce
  // every limit below to nothing.
  QVERIFY(scale >= 1);
  // The right edge is a signed 16-bit number: at this width a scale of 40 still fits (32,000),
  // while 41 would give 32,800 and wrap to a negative value.
  QCOMPARE(I16At(wmf, 10), static_cast<int16_t>(kSize.width() * scale));

  // Two joined pieces of 8,000 hold 15,999 distinct points at most, so the 20,000 of the long
  // trace need at least three.
  const QString longTrace = CheckLongTrace(picture, 8000, 3);
  QVERIFY2(longTrace.isEmpty(), qPrintable(longTrace));

  // Every line lies inside the plot area (the red trace runs beyond it), and the red trace
  // still reaches both of its edges.
  const QRect plot = PlotArea(QRect(QPoint(0, 0), kSize));
  // With no polyline at all these starting values would survive and fail the two edge checks after
  // the loop, so an empty picture does not pass.
  int left = 1 << 30, right = -(1 << 30);
  for (const auto& line : picture.polylines) {
    for (const Point16& p : line) {
      // QRect::right() is the last pixel inside, so the far edge lies at right() + 1. Both sides
      // thus have one pixel of room for the pen and for rounding.
      QVERIFY(p.x >= (plot.left() - 1) * scale && p.x <= (plot.right() + 2) * scale);
      QVERIFY(p.y >= (plot.top() - 1) * scale && p.y <= (plot.bottom() + 2) * scale);
      left = std::min(left, p.x);
      right = std::max(right, p.x);
    }
  }
  QVERIFY(left <= plot.left() * scale + scale);
  QVERIFY(right >= plot.right() * scale);
}

void TstChartExport::wmfReadByLibwmf() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString wmfPath = dir.filePath("chart.wmf");
  const QString svgPath = dir.filePath("chart.svg");
  ExportChart(wmfPath, ChartFileFormat::Wmf, kSize, DrawSampleChart);
  const Picture picture = ReadWmf(ReadAll(wmfPath));
  QVERIFY(!Run("wmf2svg", {"-o", svgPath, wmfPath}).isNull());
  // libwmf writes the metafile's cp1252 bytes into its SVG as they are.
  const SvgContent svg = ReadSvg(QString::fromLatin1(ReadAll(svgPath)));
  QVERIFY(svg.wellFormed);
  // Each polyline record has to become one SVG polyline. The point counts are then compared in
  // drawing order, so a record that libwmf cuts short, merges or drops is noticed even if the
  // total happens to agree.
  QCOMPARE(static_cast<std::size_t>(svg.polylines), picture.polylines.size());
  std::vector<int> recordPoints;
  for (const auto& line : picture.polylines) recordPoints.push_back(static_cast<int>(line.size()));
  QCOMPARE(svg.polylinePoints, recordPoints);
  // libwmf places each letter on its own, at the advances the records give.
  QVERIFY2(svg.text.contains(kLegendAnalog), qPrintable(svg.text));
  // ReadSvg() has already undone one level of XML escaping. Quotes that were escaped twice
  // therefore still show as entities here, and both spellings are accepted.
  QVERIFY(svg.text.contains(QStringLiteral(u"Niveau, &quot;haut&quot; \u00B0C")) || svg.text.contains(kLegendQuoted));
  QVERIFY(svg.text.contains(kAxisLabel));
}

void TstChartExport::emfStructure() {
  const QByteArray emf = RenderChartMetafile(MetafileFormat::Emf, kSize, DrawSampleChart);
  const Picture picture = ReadEmf(emf);
  QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));
  QVERIFY(picture.objectsDeclared >= picture.objectsUsed);
  // Bounds in pixels, frame in hundredths of a millimetre at 96 dots per inch.
  QCOMPARE(I32At(emf, 8), 0);
  // The bounds include their last pixel, hence 799 and 449 for a picture of 800 by 450.
  QCOMPARE(I32At(emf, 16), kSize.width() - 1);
  QCOMPARE(I32At(emf, 20), kSize.height() - 1);
  // 800 * 2540 / 96 is 21,166 in whole numbers, and 2 units either way leave room for another way
  // of rounding.
  QVERIFY(std::abs(I32At(emf, 32) - kSize.width() * 2540 / 96) <= 2);
  for (uint32_t type : {1u, 9u, 11u, 17u, 18u, 22u, 24u, 37u, 38u, 39u, 40u, 43u, 82u, 84u, 87u}) {
    QVERIFY2(HasRecord(picture, type), qPrintable(QString::number(type)));
  }
  // Unlike the types above, which may come anywhere, this one has to close the file.
  QCOMPARE(picture.records.back().type, 14u);
  QVERIFY(HasText(picture, kLegendAnalog));
  QVERIFY(HasText(picture, kLegendQuoted));
  // With up to 16,000 points in a record, the 20,000 of the long trace take two.
  const QString longTrace = CheckLongTrace(picture, 16000, 2);
  QVERIFY2(longTrace.isEmpty(), qPrintable(longTrace));
}

void TstChartExport::largeFilledShapeStaysWithinRecords() {
  // A filled, outlined area of 30,000 points that runs past the picture's right edge.
  const auto draw = [](QPainter& painter, const QRect& area) {
    painter.fillRect(area, Qt::white);
    QPolygonF shape;
    // The points advance by 0.03 pixel, so the curve passes the right edge of the 400-pixel
    // picture near i = 13,333 and goes on to almost 900.
    for (int i = 0; i < 30000; ++i) shape << QPointF(i * 0.03, 100 + 50 * std::sin(i / 40.0));
    shape << QPointF(900, 190) << QPointF(0, 190);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 200, 0));
    painter.drawPolygon(shape);
  };
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString wmfPath = dir.filePath("area.wmf");
  ExportChart(wmfPath, ChartFileFormat::Wmf, QSize(400, 200), draw);
  const QByteArray wmf = ReadAll(wmfPath);
  const Picture picture = ReadWmf(wmf);
  QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));
  const int scale = U16At(wmf, 14) / 96;
  int polygons = 0;
  bool leftCorner = false, rightCorner = false;  // the bottom corners, where the fill is cut
  for (const Record& r : picture.records) {
    if (r.type != 0x0324) continue;
    ++polygons;
    QVERIFY(U16At(r.params, 0) <= 8000);
    for (int i = 0; i < U16At(r.params, 0); ++i) {
      // The points follow the two-byte count, four bytes each: point 2 has its x at offset 10 and
      // its y at offset 12.
      const int x = I16At(r.params, 2 + 4 * i), y = I16At(r.params, 4 + 4 * i);
      QVERIFY(x <= 401 * scale);
      leftCorner = leftCorner || (x == 0 && y == 190 * scale);
      // The shape's own right corner is at x = 900. One found at the picture's edge, at the same
      // height, shows that the area was cut there and not merely thinned out.
      rightCorner = rightCorner || (x >= 400 * scale && y == 190 * scale);
    }
  }
  // A line can be continued in another record, but a fill cannot: each part would close on itself.
  // The points therefore have to be reduced until they fit one polygon.
  QCOMPARE(polygons, 1);
  QVERIFY(leftCorner && rightCorner);
  // The outline keeps every point inside the picture (13,367 of them), the fill fewer.
  const QString outline = CheckLongTrace(picture, 8000, 2, 13000);
  QVERIFY2(outline.isEmpty(), qPrintable(outline));
  QVERIFY(!Run("wmf2svg", {"-o", dir.filePath("area.svg"), wmfPath}).isNull());
  QVERIFY(ReadSvg(QString::fromLatin1(ReadAll(dir.filePath("area.svg")))).wellFormed);
}

void TstChartExport::imagesReadByLibwmf() {
  // An 8 x 8 red image with a blue top-left quarter, drawn five times larger.
  const auto draw = [](QPainter& painter, const QRect& area) {
    painter.fillRect(area, Qt::white);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    painter.drawImage(QRectF(10, 10, 40, 40), image);
  };
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString wmfPath = dir.filePath("image.wmf");
  const QString pngPath = dir.filePath("image.png");
  ExportChart(wmfPath, ChartFileFormat::Wmf, QSize(100, 100), draw);
  // Checked before the conversion, so a failure tells whether the image is missing from the
  // metafile or was misread by the tool.
  QVERIFY(HasRecord(ReadWmf(ReadAll(wmfPath)), 0x0F43));
  QVERIFY(!Run("wmf2gd", {"-t", "png", "-o", pngPath, wmfPath}).isNull());
  const QImage shown(pngPath);
  QVERIFY(!shown.isNull());
  // Positions are fractions of the picture, so the checks hold whatever size in pixels the tool
  // gives its output.
  const auto at = [&](double fx, double fy) {
    return QColor(shown.pixel(static_cast<int>(fx * shown.width()), static_cast<int>(fy * shown.height())));
  };
  // The image covers 0.1 to 0.5 of the picture and its blue quarter 0.1 to 0.3. An image stored
  // upside down would show red at this point.
  QCOMPARE(at(0.2, 0.2), QColor(0, 0, 255));
  QCOMPARE(at(0.42, 0.42), QColor(255, 0, 0));
  QCOMPARE(at(0.7, 0.7), QColor(255, 255, 255));

  const Picture emf = ReadEmf(RenderChartMetafile(MetafileFormat::Emf, QSize(100, 100), draw));
  QVERIFY2(emf.error.isEmpty(), qPrintable(emf.error));
  QVERIFY(HasRecord(emf, 81));
}

void TstChartExport::bmpHeaderAndPixels() {
  // Five pixels take 15 bytes, so each row needs one byte of padding, and the three rows make a
  // file of 54 + 48 = 102 bytes.
  QImage image(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(10 * x, 20 * y, 200));
  const std::string bmp = BmpFile(image);
  const QByteArray b(bmp.data(), static_cast<qsizetype>(bmp.size()));
  const int row = 16;  // 5 pixels of 3 bytes, padded to 4
  QCOMPARE(b.size(), 54 + 3 * row);
  QCOMPARE(b.left(2), QByteArray("BM"));
  QCOMPARE(U32At(b, 2), static_cast<uint32_t>(b.size()));
  QCOMPARE(U32At(b, 10), 54u);
  QCOMPARE(U32At(b, 14), 40u);
  QCOMPARE(I32At(b, 18), 5);
  QCOMPARE(I32At(b, 22), 3);  // positive: bottom-up
  QCOMPARE(U16At(b, 26), uint16_t{1});
  QCOMPARE(U16At(b, 28), uint16_t{24});
  QCOMPARE(U32At(b, 30), 0u);
  QCOMPARE(U32At(b, 34), static_cast<uint32_t>(3 * row));
  // Top-left pixel is in the last stored row, as blue, green, red; padding is zero.
  const qsizetype topRow = 54 + 2 * row;
  QCOMPARE(static_cast<uint8_t>(b[topRow]), uint8_t{200});
  QCOMPARE(static_cast<uint8_t>(b[topRow + 1]), uint8_t{0});
  QCOMPARE(static_cast<uint8_t>(b[topRow + 2]), uint8_t{0});
  // The first stored row is the bottom one, y = 2, and its last pixel has x = 4: green is 20 * 2
  // and red 10 * 4, both 40.
  const qsizetype bottomRight = 54 + 4 * 3;
  QCOMPARE(static_cast<uint8_t>(b[bottomRight + 1]), uint8_t{40});
  QCOMPARE(static_cast<uint8_t>(b[bottomRight + 2]), uint8_t{40});
  QCOMPARE(b.mid(54 + 15, 1), QByteArray(1, '\0'));
  QCOMPARE(QImage::fromData(b, "BMP").convertToFormat(QImage::Format_RGB32), image);
}

void TstChartExport::exportedFilesOpenInOtherReaders() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QImage shown = RenderChartImage(kSize, DrawSampleChart);

  const QString bmp = dir.filePath("chart.bmp");
  ExportChart(bmp, ChartFileFormat::Bmp, kSize, DrawSampleChart);
  QCOMPARE(QFileInfo(bmp).size(), 54 + static_cast<qint64>(kSize.width()) * 3 * kSize.height());
  // Images of different formats do not compare equal, so what the reader returns is brought to the
  // format of the reference first.
  QCOMPARE(QImage(bmp).convertToFormat(QImage::Format_RGB32), shown);

  const QString png = dir.filePath("chart.png");
  ExportChart(png, ChartFileFormat::Png, kSize, DrawSampleChart);
  QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), shown);

  const QString pdf = dir.filePath("chart.pdf");
  ExportChart(pdf, ChartFileFormat::Pdf, kSize, DrawSampleChart);
  const QString info = QString::fromUtf8(Run("pdfinfo", {pdf}));
  QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
  const QRegularExpressionMatch page = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(info);
  QVERIFY(page.hasMatch());
  QVERIFY(page.captured(1).toDouble() > page.captured(2).toDouble());  // landscape
  QVERIFY(QString::fromUtf8(Run("pdftotext", {pdf, "-"})).contains(kLegendAnalog));

  const QString svg = dir.filePath("chart.svg");
  ExportChart(svg, ChartFileFormat::Svg, kSize, DrawSampleChart);
  QSvgRenderer renderer(svg);
  QVERIFY(renderer.isValid());
  // The view box in whole pixels keeps the SVG's coordinates equal to the chart's, which the
  // comparison with PlotArea() below needs.
  QCOMPARE(renderer.viewBox(), QRect(QPoint(0, 0), kSize));
  const SvgContent content = ReadSvg(QString::fromUtf8(ReadAll(svg)));
  QVERIFY(content.wellFormed);
  QVERIFY(content.text.contains(kLegendAnalog));
  // The traces are cut at the plot area, as on screen (the red one runs beyond it).
  const QRect plot = PlotArea(QRect(QPoint(0, 0), kSize));
  QVERIFY(content.polylines >= 10);
  // Half a pixel of tolerance on each side; on the right and at the bottom one more pixel is added
  // because right() and bottom() name the last pixel inside.
  QVERIFY(content.left >= plot.left() - 0.5 && content.right <= plot.right() + 1.5);
  QVERIFY(content.top >= plot.top() - 0.5 && content.bottom <= plot.bottom() + 1.5);
  QVERIFY(content.left <= plot.left() + 0.5 && content.right >= plot.right() - 0.5);  // cut, not dropped
}

void TstChartExport::printKeepsThePrintersChoice_data() {
  QTest::addColumn<int>("orientation");
  QTest::newRow("landscape") << static_cast<int>(QPageLayout::Landscape);
  QTest::newRow("portrait") << static_cast<int>(QPageLayout::Portrait);
}

void TstChartExport::printKeepsThePrintersChoice() {
  QFETCH(int, orientation);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString pdf = dir.filePath("printed.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A5));
  printer.setPageOrientation(static_cast<QPageLayout::Orientation>(orientation));
  PrintChart(printer, kSize, DrawSampleChart);

  const QString info = QString::fromUtf8(Run("pdfinfo", {pdf}));
  QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
  const QRegularExpressionMatch page = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(info);
  QVERIFY(page.hasMatch());
  const double width = page.captured(1).toDouble(), height = page.captured(2).toDouble();
  // The long side of A5 is 210 mm, or 595.3 points. Taking the larger of the two sides makes the
  // check the same for both orientations.
  QVERIFY(std::abs(std::max(width, height) - 595.0) < 2.0);  // A5
  // The drawing is wider than tall, so the portrait row shows that the page is not turned to suit
  // it.
  QCOMPARE(width > height, orientation == QPageLayout::Landscape);
  // The text keeps its size against the drawing: the legend's words are found whole.
  const QString text = QString::fromUtf8(Run("pdftotext", {"-layout", pdf, "-"}));
  QVERIFY2(text.contains(kLegendAnalog), qPrintable(text));
  QVERIFY(text.contains(kAxisLabel));
}

void TstChartExport::formatFromExtension() {
  QCOMPARE(ChartFileFormatOf("a/b.BMP"), std::optional(ChartFileFormat::Bmp));
  QCOMPARE(ChartFileFormatOf("b.wmf"), std::optional(ChartFileFormat::Wmf));
  QCOMPARE(ChartFileFormatOf("b.Svg"), std::optional(ChartFileFormat::Svg));
  QCOMPARE(ChartFileFormatOf("b.pdf"), std::optional(ChartFileFormat::Pdf));
  QCOMPARE(ChartFileFormatOf("b.png"), std::optional(ChartFileFormat::Png));
  // Metafiles of this kind are rendered for the clipboard, but they are not a file format of the
  // export.
  QCOMPARE(ChartFileFormatOf("b.emf"), std::nullopt);
  // Without a dot the whole string is a file name, even when it spells a known extension.
  QCOMPARE(ChartFileFormatOf("png"), std::nullopt);
}

void TstChartExport::failedExportLeavesNoFile_data() {
  QTest::addColumn<QString>("extension");
  for (const char* e : kExtensions) QTest::newRow(e) << QString(e);
}

void TstChartExport::failedExportLeavesNoFile() {
  QFETCH(QString, extension);
  const ChartFileFormat format = *ChartFileFormatOf("x." + extension);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());

  // A folder that does not exist.
  const QString missing = dir.filePath("missing/chart." + extension);
  bool thrown = false;
  try {
    ExportChart(missing, format, kSize, DrawSampleChart);
  } catch (const Error& e) {
    thrown = true;
    // The message is in single-byte text, with E9 for the accented letter. The literal is split
    // after it because the next letter, e, is a hexadecimal digit and would be read as part of the
    // escape.
    QVERIFY(QByteArray::fromStdString(e.Text()).startsWith("Impossible de cr\xE9" "er le fichier "));
  }
  QVERIFY(thrown);
  QVERIFY(!QFileInfo::exists(dir.filePath("missing")));

  // A disk that fills up while writing: the earlier file stays whole, nothing else is left.
  const QString path = dir.filePath("chart." + extension);
  {
    // The inner block closes this file, and so writes its content out, before the export starts
    // and the size limit applies.
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier content");
  }
  thrown = false;
  {
    const FileSizeLimit limit(512);
    try {
      ExportChart(path, format, kSize, DrawSampleChart);
    } catch (const Error&) {
      thrown = true;
    }
  }
  QVERIFY(thrown);
  QCOMPARE(ReadAll(path), QByteArray("earlier content"));
  // Hidden and system entries are listed as well, so a temporary file left beside the target would
  // be found.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"chart." + extension});

  // Once there is room again the same export replaces the file.
  ExportChart(path, format, kSize, DrawSampleChart);
  // A result larger than the limit also proves that the failure above came from the limit, for
  // every format.
  QVERIFY(QFileInfo(path).size() > 512);
}

// Every file output, export or print to a file, on a folder that is missing, on a full disk and
// on a read-only one: the error names the file and the system's reason, no part of a file is
// left, and an earlier file of that name stays as it was.
void TstChartExport::failedOutputsTellTheFileAndTheReason_data() {
  QTest::addColumn<QString>("extension");  // "print" prints to a PDF file
  // The number is also the index into the table of reasons in the test, so the two have to keep
  // the same order.
  QTest::addColumn<int>("place");          // 0 missing folder, 1 full disk, 2 read-only disk
  for (const char* e : {"bmp", "wmf", "svg", "pdf", "png", "print"}) {
    QTest::addRow("%s, missing folder", e) << QString(e) << 0;
    QTest::addRow("%s, full disk", e) << QString(e) << 1;
    QTest::addRow("%s, read-only disk", e) << QString(e) << 2;
  }
}

void TstChartExport::failedOutputsTellTheFileAndTheReason() {
  QFETCH(QString, extension);
  QFETCH(int, place);
  using test_support::SmallFileSystem;
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // Filled only for the two disk cases, and kept until the end of the test because its entries are
  // listed after the export has failed.
  std::optional<SmallFileSystem> fs;
  // The file name is appended directly, hence the slash at the end.
  QString folder = dir.filePath("missing/");
  if (place > 0) {
    fs.emplace(place == 1 ? SmallFileSystem::Kind::Full : SmallFileSystem::Kind::ReadOnly);
    QVERIFY2(fs->Mounted(), fs->Error().c_str());
    folder = QString::fromStdString(fs->Path());
  }
  const bool print = extension == u"print";
  const QString path = folder + (print ? QStringLiteral("chart.pdf") : "chart." + extension);
  const char* const reasons[] = {"le dossier n'existe pas", "le disque est plein", "le disque est en lecture seule"};
  const std::string expected = std::string(print ? "Impossible d'imprimer le graphique dans le fichier "
                                                 : "Impossible de cr\xE9" "er le fichier ") +
                               path.toStdString() + " : " + reasons[place] + ".";
  // Stays empty if nothing is thrown, so an export that wrongly succeeds fails the comparison of
  // messages.
  std::string error;
  try {
    if (print) {
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(path);
      PrintChart(printer, kSize, DrawSampleChart);
    } else {
      ExportChart(path, *ChartFileFormatOf(path), kSize, DrawSampleChart);
    }
  } catch (const Error& e) {
    error = e.Text();
  }
  QCOMPARE(QString::fromLatin1(error), QString::fromLatin1(expected));
  QVERIFY(!QFileInfo::exists(path));
  // Listing the disk itself finds leftovers under any name, where the check above only knows the
  // target's.
  if (fs) QCOMPARE(fs->Entries(), std::vector<std::string>{});
}

void TstChartExport::clipboardCopies() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  QVERIFY(clipboard != nullptr);

  CopyChartAsBitmap(kSize, DrawSampleChart);
  // The clipboard owns this object and may delete it at the next copy, so it is not used after
  // that and is fetched anew.
  const QMimeData* bitmap = clipboard->mimeData();
  QVERIFY(bitmap != nullptr);
  QVERIFY(bitmap->hasFormat("image/png"));
  QVERIFY(bitmap->hasFormat("image/bmp"));
  QCOMPARE(QImage::fromData(bitmap->data("image/png"), "PNG").size(), kSize);
  QCOMPARE(QImage::fromData(bitmap->data("image/bmp"), "BMP").size(), kSize);

  CopyChartAsMetafile(kSize, DrawSampleChart);
  const QMimeData* metafile = clipboard->mimeData();
  QVERIFY(metafile != nullptr);
  for (const char* format : {"image/emf", "image/svg+xml", "image/png"}) QVERIFY2(metafile->hasFormat(format), format);
  QVERIFY(!metafile->hasFormat("image/bmp"));  // the bitmap copy has been replaced
  const Picture emf = ReadEmf(metafile->data("image/emf"));
  QVERIFY2(emf.error.isEmpty(), qPrintable(emf.error));
  QVERIFY(HasText(emf, kLegendAnalog));
  QVERIFY(QSvgRenderer(metafile->data("image/svg+xml")).isValid());
  QCOMPARE(QImage::fromData(metafile->data("image/png"), "PNG").size(), kSize);
}

QTEST_MAIN(TstChartExport)
#include "tst_chart_export.moc"
