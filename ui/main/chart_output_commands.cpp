#include "ui/main/chart_output_commands.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "common/errors.h"
#include "engine/core.h"
#include "ui/base/core_text.h"
#include "ui/chart_export/chart_clipboard.h"
#include "ui/chart_export/chart_export.h"
#include "ui/chart_export/chart_print.h"
#include "ui/main/chart_print_preview.h"
#include "ui/main/frm_main.h"
#include "ui/main/frm_printer_setup.h"

namespace velnoris {
namespace {

// The printer of the whole run: the set-up dialog's choice applies to every later print.
QPrinter& SharedPrinter() {
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);
    p->setPageOrientation(QPageLayout::Landscape);  // a time chart is wider than high
    return p;
  }();
  return *printer;
}

// The chart at its size on screen, drawn as the window shows it.
struct ChartPicture {
  QSize size;
  ChartDrawFn draw;
};

ChartPicture PictureOf(TfmMain& main) {
  chart::ChartView* view = &main.Chart();
  return {view->size(), [view](QPainter& painter, const QRect& area) { view->Render(painter, area); }};
}

// An output that fails says so in the error box, beginning with `failure`: the errors of the
// file writers begin so already (with the file and the reason); any other is told after it.
void RunOutput(const std::string& failure, const std::function<void()>& output) {
  try {
    output();
  } catch (const Error& e) {
    if (e.Text().starts_with(failure)) throw;
    throw Error(failure + ".\r\n" + e.Text());
  } catch (const std::bad_alloc&) {
    throw Error(failure + " : m\xE9moire insuffisante.");
  } catch (const std::exception& e) {
    throw Error(failure + " : " + e.what());
  }
}

// A failed export (an unwritable folder, a full disk) leaves no file and is told with the
// file's path and the reason.
void ExportTo(TfmMain& main, Core& core, const char* filter, const char* extension,
              ChartFileFormat format) {
  FileDialogRequest request;
  request.filter = filter;
  request.defaultExtension = extension;
  const auto file = core.platform.ChooseSaveFile(request);
  if (!file) return;
  const ChartPicture picture = PictureOf(main);
  const QString path = PathFromCore(*file);
  RunOutput(ChartFileFailure(path), [&] { ExportChart(path, format, picture.size, picture.draw); });
}

constexpr const char* kCopyFailure = "Impossible de copier le graphique dans le presse-papiers";

}  // namespace

void ActChartExportBitmap(TfmMain& main, Core& core) {
  ExportTo(main, core, "Bitmap (*.bmp)|*.bmp", "bmp", ChartFileFormat::Bmp);
}

void ActChartExportMetafile(TfmMain& main, Core& core) {
  ExportTo(main, core, "Metafichier (*.wmf)|*.wmf", "wmf", ChartFileFormat::Wmf);
}

void ActPrinterSetup(TfmMain& main) { RunPrinterSetup(SharedPrinter(), &main); }

void ActChartPrintPreview(TfmMain& main, Core& core) {
  SharedPrinter().setDocName(PrintJobTitle(core.documents));
  const ChartPicture picture = PictureOf(main);
  RunPrintPreview(&main, SharedPrinter(), picture.size, picture.draw);
}

void ActChartPrint(TfmMain& main, Core& core) {
  SharedPrinter().setDocName(PrintJobTitle(core.documents));  // the print job's title
  QPrintDialog dialog(&SharedPrinter(), &main);
  if (dialog.exec() != QDialog::Accepted) return;
  const ChartPicture picture = PictureOf(main);
  RunOutput("Impossible d'imprimer le graphique", [&] { PrintChart(SharedPrinter(), picture.size, picture.draw); });
}

void ActChartCopyToClipboardBitmap(TfmMain& main) {
  const ChartPicture picture = PictureOf(main);
  RunOutput(kCopyFailure, [&] { CopyChartAsBitmap(picture.size, picture.draw); });
}

void ActChartCopyToClipboardMetafile(TfmMain& main) {
  const ChartPicture picture = PictureOf(main);
  RunOutput(kCopyFailure, [&] { CopyChartAsMetafile(picture.size, picture.draw); });
}

}  // namespace velnoris
