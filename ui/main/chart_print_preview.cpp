#include "ui/main/chart_print_preview.h"

#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "common/errors.h"
#include "common/paths.h"
#include "engine/core.h"
#include "ui/base/core_text.h"
#include "ui/chart_export/chart_print.h"

namespace velnoris {

QString PrintJobTitle(const Documents& documents) {
  const std::string name = ExtractFileName(documents.DataFileName);
  return FromCore(name.empty() ? std::string(kWindowCaptionBase) : name);
}

void RunPrintPreview(QWidget* parent, QPrinter& printer, QSize size, const ChartDrawFn& draw) {
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Aper\u00e7u avant impression"));
  std::string failure;
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
    try {
      // The pages shown are recorded by the preview's own engine (a picture); the preview's
      // print button paints through the printer's real one, where a file goes through the writer.
      const QPaintEngine* engine = target->paintEngine();
      if (engine != nullptr && engine->type() == QPaintEngine::Picture) {
        PaintChartOnPrinter(*target, size, draw);
      } else {
        PrintChart(*target, size, draw);
      }
    } catch (const Error& e) {
      failure = e.Text();
    }
  });
  dialog.exec();
  if (!failure.empty()) throw Error(failure);
}

}  // namespace velnoris
