/*
 * Turns the chart into file bytes in memory, one renderer per format, and writes them out.
 * ExportChart drives it: RenderChart picks the renderer, which runs the draw callback over a
 * rectangle at the origin, and WriteChartBytes gets the result only once it is complete. Each
 * renderer ends its painter before it collects the output. An empty byte array means failure and
 * becomes an Error that names the path.
 */
#include "ui/chart_export/chart_export.h"

#include <algorithm>
#include <string>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "ui/base/core_text.h"
#include "ui/chart_export/bmp_writer.h"
#include "ui/chart_export/clipping_paint_device.h"

namespace velnoris {
namespace {

// Fonts given in points come out at the size the screen shows them.
constexpr int kScreenDpi = 96;

// Copies with an explicit length, since bitmap bytes contain zeros that would end a C string.
QByteArray AsBytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

std::optional<ChartFileFormat> ChartFileFormatOf(const QString& path) {
  // Only what follows the last dot counts: "chart.v2.PDF" gives "pdf".
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"bmp") return ChartFileFormat::Bmp;
  if (suffix == u"wmf") return ChartFileFormat::Wmf;
  if (suffix == u"svg") return ChartFileFormat::Svg;
  if (suffix == u"pdf") return ChartFileFormat::Pdf;
  if (suffix == u"png") return ChartFileFormat::Png;
  return std::nullopt;
}

QImage RenderChartImage(QSize size, const ChartDrawFn& draw) {
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) {
    throw Error("Impossible de dessiner le graphique en " + std::to_string(size.width()) + " x " +
                std::to_string(size.height()) + " points");
  }
  // 96 / 0.0254 is 3779.53 dots per metre; adding 0.5 before the cast rounds it to 3780 instead of
  // cutting it to 3779. Set before painting, as point-sized fonts are scaled by it.
  image.setDotsPerMeterX(static_cast<int>(kScreenDpi / 0.0254 + 0.5));
  image.setDotsPerMeterY(static_cast<int>(kScreenDpi / 0.0254 + 0.5));
  // A new QImage holds uninitialised pixels, so whatever the chart leaves unpainted would be
  // garbage.
  image.fill(Qt::white);
  QPainter painter(&image);
  draw(painter, QRect(QPoint(0, 0), size));
  painter.end();
  return image;
}

QByteArray RenderChartMetafile(MetafileFormat format, QSize size, const ChartDrawFn& draw) {
  MetafilePaintDevice device(format, size);
  QPainter painter(&device);
  draw(painter, QRect(QPoint(0, 0), size));
  // Data() holds only a painting that has ended, so this comes first.
  painter.end();
  return device.Data();
}

QByteArray RenderChartSvg(QSize size, const ChartDrawFn& draw) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setResolution(kScreenDpi);
  // The generator writes no clip paths: the clip is applied before it.
  ClippingPaintDevice clipped(&generator);
  QPainter painter(&clipped);
  draw(painter, QRect(QPoint(0, 0), size));
  painter.end();
  return buffer.data();
}

void DrawChartFitted(QPainter& painter, const QRect& page, QSize size, const ChartDrawFn& draw) {
  // The smaller ratio wins, so both sides fit: a 800 x 500 chart on a 1200 x 1000 page gives
  // min(1.5, 2) = 1.5, hence 1200 x 750 with 125 left above and below. The max keeps a zero size
  // from dividing by zero.
  const double fit = std::min(static_cast<double>(page.width()) / std::max(1, size.width()),
                              static_cast<double>(page.height()) / std::max(1, size.height()));
  painter.save();
  // Moved before scaling, so the offset counts in page units and is not itself scaled.
  painter.translate(page.left() + (page.width() - size.width() * fit) / 2.0,
                    page.top() + (page.height() - size.height() * fit) / 2.0);
  painter.scale(fit, fit);
  painter.setClipRect(QRect(QPoint(0, 0), size));
  draw(painter, QRect(QPoint(0, 0), size));
  painter.restore();
}

QByteArray RenderChartPdf(QSize size, const ChartDrawFn& draw) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner scope destroys the writer before the buffer is read.
    QPdfWriter writer(&buffer);
    writer.setResolution(kScreenDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter(&writer);
    DrawChartFitted(painter, painter.viewport(), size, draw);
    painter.end();
  }
  return buffer.data();
}

QByteArray RenderChart(ChartFileFormat format, QSize size, const ChartDrawFn& draw) {
  switch (format) {
    case ChartFileFormat::Bmp: return AsBytes(BmpFile(RenderChartImage(size, draw)));
    case ChartFileFormat::Wmf: return RenderChartMetafile(MetafileFormat::Wmf, size, draw);
    case ChartFileFormat::Svg: return RenderChartSvg(size, draw);
    case ChartFileFormat::Pdf: return RenderChartPdf(size, draw);
    case ChartFileFormat::Png: {
      QBuffer buffer;
      buffer.open(QIODevice::WriteOnly);
      // ExportChart reports the empty result as a failed drawing.
      if (!RenderChartImage(size, draw).save(&buffer, "PNG")) return {};
      return buffer.data();
    }
  }
  return {};
}

std::string ChartFileFailure(const QString& path) {
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // \xE9 escape.
  return "Impossible de cr\xE9" "er le fichier " + ToCore(path);
}

void WriteChartBytes(const QString& path, const QByteArray& bytes, const std::string& failure) {
  const QByteArray name = QFile::encodeName(path);
  std::string reason;
  if (!WriteFileAtomically(std::string(name.constData(), static_cast<std::size_t>(name.size())),
                           std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                           &reason)) {
    throw Error(failure + reason);
  }
}

void ExportChart(const QString& path, ChartFileFormat format, QSize size, const ChartDrawFn& draw) {
  const std::string failure = ChartFileFailure(path);
  QByteArray bytes;
  // Only the rendering is guarded: WriteChartBytes puts the failure text into its own Error, which
  // would otherwise be prefixed twice.
  try {
    bytes = RenderChart(format, size, draw);
  } catch (const std::bad_alloc&) {
    throw Error(failure + " : m\xE9moire insuffisante pour dessiner le graphique.");
  } catch (const Error& e) {
    throw Error(failure + ".\r\n" + e.Text());
  }
  // Checked before writing, so a failed drawing never replaces an existing file with an empty one.
  if (bytes.isEmpty()) throw Error(failure + " : le dessin du graphique a \xE9" "chou\xE9.");
  WriteChartBytes(path, bytes, failure);
}

}  // namespace velnoris
