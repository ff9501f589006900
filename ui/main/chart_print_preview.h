#pragma once
// The print job's title and the print preview ("Aperçu avant impression..."): the preview shows
// the page exactly as "Imprimer graphique" prints it, through the same drawing, and can print it.
#include <QString>

#include "ui/chart_export/chart_export.h"

class QPrinter;
class QWidget;

namespace velnoris {

struct Documents;

// The data file's name without its folder (extension kept), as the window's title shows it;
// "Acquisition de données A / D" while no file names the data.
QString PrintJobTitle(const Documents& documents);
// Qt's preview dialog over `printer`, the chart drawn by `draw` at `size` on its page.
void RunPrintPreview(QWidget* parent, QPrinter& printer, QSize size, const ChartDrawFn& draw);

}  // namespace velnoris
