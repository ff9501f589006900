/*
 * Prints the chart on one page: the resolution is set before the painter begins, DrawChartFitted
 * fills the painter's viewport, and a failed begin or end becomes an Error.
 */
#include "ui/chart_export/chart_print.h"

#include <QPainter>
#include <QPrinter>

#include "common/errors.h"

namespace velnoris {

void PrintChart(QPrinter& printer, QSize size, const ChartDrawFn& draw) {
  printer.setResolution(96);
  QPainter painter;
  if (!painter.begin(&printer)) throw Error("Impossible d'imprimer le graphique");
  DrawChartFitted(painter, painter.viewport(), size, draw);
  if (!painter.end()) throw Error("Impossible d'imprimer le graphique");
}

}  // namespace velnoris
