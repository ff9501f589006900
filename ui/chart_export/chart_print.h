#pragma once
// Printing the chart: one page, the whole chart fitted to the printable area and centred, in
// the printer's own orientation and paper (the printer set-up's choice).
#include "ui/chart_export/chart_export.h"

class QPrinter;

namespace velnoris {

// The printer is switched to 96 dots per inch, the screen's count, so that the chart's fonts
// keep their size against its lines; what it prints stays vector. A printer that prints to a
// file (its output file name set) gets the page as a PDF file written whole or not at all.
// Throws Error naming the printer, or the file and the system's reason, when printing fails.
void PrintChart(QPrinter& printer, QSize size, const ChartDrawFn& draw);

}  // namespace velnoris
