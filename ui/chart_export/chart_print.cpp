#include "ui/chart_export/chart_print.h"

#include <new>
#include <string>

#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "common/errors.h"
#include "ui/base/core_text.h"

namespace velnoris {
namespace {

constexpr int kScreenDpi = 96;

// The page the printer would print, drawn into memory with the printer's paper, orientation
// and margins, then written as a whole through the safe writer: a full disk or an unwritable
// folder leaves no part of a file, and the failure names the file and the reason.
void PrintToFile(const QPrinter& printer, const QString& file, QSize size, const ChartDrawFn& draw) {
  const std::string failure = "Impossible d'imprimer le graphique dans le fichier " + ToCore(file);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  try {
    QPdfWriter writer(&buffer);
    writer.setResolution(kScreenDpi);
    writer.setPageLayout(printer.pageLayout());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());
    QPainter painter;
    if (!painter.begin(&writer)) throw Error(failure + ".");
    DrawChartFitted(painter, painter.viewport(), size, draw);
    if (!painter.end()) throw Error(failure + ".");
  } catch (const std::bad_alloc&) {
    throw Error(failure + " : m\xE9moire insuffisante.");
  }
  WriteChartBytes(file, buffer.data(), failure);
}

}  // namespace

void PrintChart(QPrinter& printer, QSize size, const ChartDrawFn& draw) {
  const QString file = printer.outputFileName();
  // A print preview keeps the printer's file name but draws into pictures of its own.
  const QPaintEngine* engine = printer.paintEngine();
  if (!file.isEmpty() && engine != nullptr && engine->type() == QPaintEngine::Pdf) {
    PrintToFile(printer, file, size, draw);
    return;
  }
  PaintChartOnPrinter(printer, size, draw);
}

void PaintChartOnPrinter(QPrinter& printer, QSize size, const ChartDrawFn& draw) {
  const std::string failure = "Impossible d'imprimer le graphique sur l'imprimante \"" +
                              ToCore(printer.printerName()) + "\".";
  printer.setResolution(kScreenDpi);
  QPainter painter;
  if (!painter.begin(&printer)) throw Error(failure);
  DrawChartFitted(painter, painter.viewport(), size, draw);
  if (!painter.end()) throw Error(failure);
}

}  // namespace velnoris
