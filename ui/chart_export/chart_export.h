#pragma once
// The chart as files: each format drawn by the one chart renderer, passed in as a function
// that draws the whole chart into a rectangle of any painter, so every output shows what the
// window shows. Files are written atomically.
#include <functional>
#include <optional>
#include <string>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "ui/chart_export/metafile_paint_device.h"

class QPainter;

namespace velnoris {

using ChartDrawFn = std::function<void(QPainter& painter, const QRect& area)>;

enum class ChartFileFormat { Bmp, Wmf, Svg, Pdf, Png };

// The format named by a path's extension, in any letter case; nullopt for any other.
std::optional<ChartFileFormat> ChartFileFormatOf(const QString& path);

// The chart drawn at `size` pixels on a white ground. Throws Error when no image of that size
// can be made.
QImage RenderChartImage(QSize size, const ChartDrawFn& draw);
QByteArray RenderChartMetafile(MetafileFormat format, QSize size, const ChartDrawFn& draw);
QByteArray RenderChartSvg(QSize size, const ChartDrawFn& draw);
// Draws the chart of `size` pixels scaled to fit `page` (the painter's device coordinates),
// centred and clipped to itself. The device should count 96 dots per inch, as the screen, so
// that fonts given in points keep their size against the drawing.
void DrawChartFitted(QPainter& painter, const QRect& page, QSize size, const ChartDrawFn& draw);
// One landscape A4 page, the chart fitted within 10 mm margins and centred.
QByteArray RenderChartPdf(QSize size, const ChartDrawFn& draw);
QByteArray RenderChart(ChartFileFormat format, QSize size, const ChartDrawFn& draw);

// Draws and writes the file as a whole: on any failure (unwritable folder, full disk) it
// throws Error("Impossible de créer le fichier <path> : <reason>.") and leaves neither a new
// file nor a part of one, and any earlier file of that name as it was.
void ExportChart(const QString& path, ChartFileFormat format, QSize size, const ChartDrawFn& draw);
// "Impossible de créer le fichier <path>", cp1252.
std::string ChartFileFailure(const QString& path);
// Writes finished bytes through the safe writer; on failure throws Error(failure + " : " +
// the system's reason + ".").
void WriteChartBytes(const QString& path, const QByteArray& bytes, const std::string& failure);

}  // namespace velnoris
