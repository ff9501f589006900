#pragma once
// "Exporter..." of the Fichier menu: one save dialog for every output of the chart (PNG, SVG,
// PDF, BMP, WMF pictures drawn by the chart's one renderer, and the CSV table), the format taken
// from the chosen filter and its extension added to the name; of the shown part of the chart or
// of the whole chart. A failure goes to the error box with the file's name.
#include <QString>
#include <optional>

#include "ui/chart_export/chart_export.h"

class QWidget;

namespace velnoris {

struct Core;
class TfmMain;

enum class ExportKind { Png, Svg, Pdf, Bmp, Wmf, Csv };

struct ExportChoice {
  QString path;  // with the filter's extension
  ExportKind kind = ExportKind::Png;
};

// The save dialog with the six filters, in this order; nullopt when cancelled. `lastFolder`
// holds where the dialog was left.
std::optional<ExportChoice> ChooseExportFile(QWidget* parent, QString& lastFolder);
// The Qt name filters of the dialog and the extension of each, in the order of ExportKind.
QStringList ExportNameFilters();
QString ExportExtension(ExportKind kind);

// The command's handler (bound in ui/main/command_bindings).
void ActChartExport(TfmMain& main, Core& core);

}  // namespace velnoris
