/*
 * Renders the chart into several clipboard formats and hands the set to the system clipboard. Each
 * copy builds its whole payload before Publish runs, so a rendering that throws leaves the
 * clipboard's content as it was. A failed PNG encoding and an absent clipboard are reported by the
 * same Error.
 */
#include "ui/chart_export/chart_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>

#include "common/errors.h"
#include "ui/chart_export/bmp_writer.h"

namespace velnoris {
namespace {

QByteArray PngOf(const QImage& image) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw Error("Impossible de copier le graphique dans le presse-papiers");
  return buffer.data();
}

void Publish(std::unique_ptr<QMimeData> data) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) throw Error("Impossible de copier le graphique dans le presse-papiers");
  // Ownership passes to the clipboard only here; on the throw above, the unique_ptr still frees
  // the payload.
  clipboard->setMimeData(data.release());
}

}  // namespace

std::unique_ptr<QMimeData> BitmapMimeData(QSize size, const ChartDrawFn& draw) {
  const QImage image = RenderChartImage(size, draw);
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("image/png"), PngOf(image));
  const std::string bmp = BmpFile(image);
  // The length is passed because the bitmap holds zero bytes, at which a plain C string would end.
  data->setData(QStringLiteral("image/bmp"), QByteArray(bmp.data(), static_cast<qsizetype>(bmp.size())));
  return data;
}

std::unique_ptr<QMimeData> MetafileMimeData(QSize size, const ChartDrawFn& draw) {
  auto data = std::make_unique<QMimeData>();
  // One rendering serves both metafile names; the SVG and the PNG are each rendered from draw
  // again.
  const QByteArray emf = RenderChartMetafile(MetafileFormat::Emf, size, draw);
  data->setData(QStringLiteral("image/emf"), emf);
  data->setData(QStringLiteral("image/x-emf"), emf);
  data->setData(QStringLiteral("image/svg+xml"), RenderChartSvg(size, draw));
  data->setData(QStringLiteral("image/png"), PngOf(RenderChartImage(size, draw)));
  return data;
}

void CopyChartAsBitmap(QSize size, const ChartDrawFn& draw) { Publish(BitmapMimeData(size, draw)); }

void CopyChartAsMetafile(QSize size, const ChartDrawFn& draw) { Publish(MetafileMimeData(size, draw)); }

}  // namespace velnoris
