#include "ui/main/chart_output_commands.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "common/errors.h"
#include "engine/core.h"
#include "ui/chart_export/chart_clipboard.h"
#include "ui/chart_export/chart_export.h"
#include "ui/chart_export/chart_print.h"
#include "ui/main/frm_main.h"
#include "ui/main/frm_printer_setup.h"
#include "ui/platform/core_text.h"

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

// Export errors (an unwritable folder, a full disk) are swallowed: no message, no file left.
void ExportTo(TfmMain& main, Core& core, const char* filter, const char* extension,
              ChartFileFormat format) {
  FileDialogRequest request;
  request.filter = filter;
  request.defaultExtension = extension;
  const auto file = core.platform.ChooseSaveFile(request);
  if (!file) return;
  const ChartPicture picture = PictureOf(main);
  try {
    ExportChart(PathFromCore(*file), format, picture.size, picture.draw);
  } catch (...) {
  }
}

}  // namespace

void BindChartOutputCommands(TfmMain& main, Core& core) {
  main.SetCommandHandler(CommandId::ChartExportBitmap, [&main, &core] {
    ExportTo(main, core, "Bitmap (*.bmp)|*.bmp", "bmp", ChartFileFormat::Bmp);
  });
  main.SetCommandHandler(CommandId::ChartExportMetafile, [&main, &core] {
    ExportTo(main, core, "Metafichier (*.wmf)|*.wmf", "wmf", ChartFileFormat::Wmf);
  });
  main.SetCommandHandler(CommandId::PrinterSetup, [&main] { RunPrinterSetup(SharedPrinter(), &main); });
  main.SetCommandHandler(CommandId::ChartPrint, [&main] {
    QPrintDialog dialog(&SharedPrinter(), &main);
    if (dialog.exec() != QDialog::Accepted) return;
    const ChartPicture picture = PictureOf(main);
    try {
      PrintChart(SharedPrinter(), picture.size, picture.draw);
    } catch (const Error&) {
      throw;
    } catch (const std::exception& e) {
      throw Error(std::string("Impression impossible : ") + e.what());
    }
  });
  main.SetCommandHandler(CommandId::ChartCopyToClipboardBitmap, [&main] {
    const ChartPicture picture = PictureOf(main);
    CopyChartAsBitmap(picture.size, picture.draw);
  });
  main.SetCommandHandler(CommandId::ChartCopyToClipboardMetafile, [&main] {
    const ChartPicture picture = PictureOf(main);
    CopyChartAsMetafile(picture.size, picture.draw);
  });
}

}  // namespace velnoris
