#pragma once
// The chart's outputs that the main window's commands run: printing and its set-up, the bitmap
// and metafile exports, and the two clipboard copies. Each draws the chart as the window shows
// it, through the view's one renderer.
namespace velnoris {

struct Core;
class TfmMain;

// The handlers of "Exporter en bitmap (BMP)", "Exporter en metafichier (WMF)", "Configuration
// imprimante...", "Aperçu avant impression...", "Imprimer graphique", "Copier en bitmap" and
// "Copier en metafichier" (bound in ui/main/command_bindings).
void ActChartExportBitmap(TfmMain& main, Core& core);
void ActChartExportMetafile(TfmMain& main, Core& core);
void ActPrinterSetup(TfmMain& main);
void ActChartPrintPreview(TfmMain& main, Core& core);
void ActChartPrint(TfmMain& main, Core& core);
void ActChartCopyToClipboardBitmap(TfmMain& main);
void ActChartCopyToClipboardMetafile(TfmMain& main);

}  // namespace velnoris
