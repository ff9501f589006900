#include "ui/main/chart_print_preview.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "common/errors.h"
#include "common/paths.h"
#include "engine/core.h"
#include "ui/chart_export/chart_print.h"
#include "ui/platform/core_text.h"

namespace velnoris {

QString PrintJobTitle(const Core& core) {
  const std::string name = ExtractFileName(core.channels.DataFileName);
  return FromCore(name.empty() ? std::string(kWindowCaptionBase) : name);
}

void RunPrintPreview(QWidget* parent, QPrinter& printer, QSize size, const ChartDrawFn& draw) {
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Aper\u00e7u avant impression"));
  std::string failure;
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
    try {
      PrintChart(*target, size, draw);
    } catch (const Error& e) {
      failure = e.Text();
    }
  });
  dialog.exec();
  if (!failure.empty()) throw Error(failure);
}

}  // namespace velnoris
