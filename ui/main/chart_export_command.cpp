/*
 * Exports the chart to a file as a picture or as a CSV table. ActChartExport first settles whether
 * a zoomed chart goes out in part or whole, then has ChooseExportFile return a kind and a complete
 * name, and Export writes the file. A cancel at either step ends the command before anything is
 * written. One filter table ties the dialog's choice to its ExportKind and its extension.
 */
#include "ui/main/chart_export_command.h"

#include <QFileInfo>
#include <QMessageBox>
#include <array>

#include "common/errors.h"
#include "engine/core.h"
#include "engine/data_files.h"
#include "files/csv_export.h"
#include "ui/base/core_text.h"
#include "ui/chart/chart_renderer.h"
#include "ui/main/frm_main.h"
#include "ui/platform/file_dialogs.h"

namespace velnoris {
namespace {

struct Filter {
  const char* name;       // Qt's name filter, UTF-8
  const char* extension;  // without the dot
};
// Kept in the order of ExportKind, since a position is cast to a kind and back: index 1 is Svg
// both ways. A new kind needs its row at the same place.
constexpr std::array<Filter, 6> kFilters{{
    {"Image PNG (*.png)", "png"},
    {"Image vectorielle SVG (*.svg)", "svg"},
    {"Document PDF (*.pdf)", "pdf"},
    {"Bitmap (*.bmp)", "bmp"},
    {"Metafichier (*.wmf)", "wmf"},
    {"Tableau CSV pour tableur (*.csv)", "csv"},
}};

// The literal is split after \xE9 because a hex escape takes in every hex digit that follows, and
// the letter e is one.
constexpr const char* kShownOnlyQuestion =
    "Le graphique est zoom\xE9.\r\nExporter seulement la partie affich\xE9" "e ?\r\n"
    "(Non : tout le graphique)";

ChartFileFormat PictureFormat(ExportKind kind) {
  switch (kind) {
    case ExportKind::Svg: return ChartFileFormat::Svg;
    case ExportKind::Pdf: return ChartFileFormat::Pdf;
    case ExportKind::Bmp: return ChartFileFormat::Bmp;
    case ExportKind::Wmf: return ChartFileFormat::Wmf;
    case ExportKind::Png:
    case ExportKind::Csv: break;
  }
  return ChartFileFormat::Png;
}

// The name with the filter's extension: added unless the name already ends with it.
QString WithExtension(const QString& path, const QString& extension) {
  // suffix() is what follows the last dot: "essai.1" saved as PNG becomes "essai.1.png", while
  // "essai.PNG" stays as typed.
  if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0) return path;
  return path + QLatin1Char('.') + extension;
}

void Export(TfmMain& main, Core& core, const ExportChoice& choice, bool shownOnly) {
  chart::ChartView& view = main.Chart();
  if (choice.kind == ExportKind::Csv) {
    CsvTimeRange range;
    // If the last frame has no ranges, range keeps its default even when the shown part was asked
    // for.
    if (shownOnly && view.LastFrame().hasRanges) range = {view.LastFrame().x.min, view.LastFrame().x.max};
    WriteCsvTable(core.series, ShownInputsOf(core.series, core.channels), PathToCore(choice.path),
                  CsvFormatForDecimalSeparator(core.decimalSeparator), range);
    return;
  }
  const series::ChartSeries& series = core.series;
  const ChartDrawFn draw = shownOnly ? ChartDrawFn([&view](QPainter& p, const QRect& area) { view.Render(p, area); })
                                     : ChartDrawFn([&series](QPainter& p, const QRect& area) {
                                         // A default ChartViewState stands in for the window's
                                         // own, so the zoom on screen does not affect the picture
                                         // of the whole chart.
                                         chart::RenderChart(p, area, series, chart::ChartViewState{});
                                       });
  ExportChart(choice.path, PictureFormat(choice.kind), view.size(), draw);
}

}  // namespace

QStringList ExportNameFilters() {
  QStringList filters;
  for (const Filter& f : kFilters) filters << QString::fromUtf8(f.name);
  return filters;
}

QString ExportExtension(ExportKind kind) {
  return QString::fromLatin1(kFilters[static_cast<std::size_t>(kind)].extension);
}

std::optional<ExportChoice> ChooseExportFile(QWidget* parent, QString& lastFolder) {
  FolderCheckingFileDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Exporter"));
  FileDialogSetup setup;
  setup.directory = lastFolder;
  SetUpFileDialog(dialog, QFileDialog::AcceptSave, setup);
  dialog.setNameFilters(ExportNameFilters());
  dialog.setDefaultSuffix(QString());  // the chosen filter's extension is added below
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    lastFolder = dialog.directory().absolutePath();
    // indexOf gives -1 for a filter it does not find; max turns that into 0, which is Png.
    const qsizetype k = std::max<qsizetype>(0, ExportNameFilters().indexOf(dialog.selectedNameFilter()));
    ExportChoice choice;
    choice.kind = static_cast<ExportKind>(k);
    const QString typed = dialog.selectedFiles().first();
    choice.path = WithExtension(typed, ExportExtension(choice.kind));
    // The dialog asked about the name as typed; the name with its extension is asked about here.
    if (choice.path == typed || !QFileInfo::exists(choice.path)) return choice;
    const auto answer = QMessageBox::question(
        &dialog, dialog.windowTitle(),
        QStringLiteral("%1 existe d\u00e9j\u00e0.\nVoulez-vous le remplacer ?").arg(QFileInfo(choice.path).fileName()));
    // Any other answer goes round the loop and opens the same dialog again, so another name can be
    // chosen.
    if (answer == QMessageBox::Yes) return choice;
  }
}

void ActChartExport(TfmMain& main, Core& core) {
  // Static, so each later export in the same run opens in the folder last accepted in the dialog,
  // even if the user then declined to replace a file there.
  static QString lastFolder;
  bool shownOnly = false;
  if (main.Chart().ViewState().zoomed) {
    const Answer answer = core.platform.AskYesNoCancel(kShownOnlyQuestion);
    if (answer == Answer::Cancel) return;
    shownOnly = answer == Answer::Yes;
  }
  const auto choice = ChooseExportFile(&main, lastFolder);
  if (!choice) return;
  Export(main, core, *choice, shownOnly);
}

}  // namespace velnoris
