/*
 * Holds the window's commands as constant rows and answers two lookups on them: the row of an
 * identifier, and the enabled state that a row's capture rule gives. Rows are found by position,
 * not by search, so their order must follow the CommandId enumeration. The rule works from the row
 * and the caller's capture flag alone and keeps no state.
 */
#include "engine/command_table.h"

namespace velnoris {

using C = CommandId;
using I = CommandIcon;
using R = InCapture;

// A caption is split after a hex escape when the next letter is itself a hex digit: "donn\xE9"
// "es" needs the break because \xE9e would be read as one longer escape, while "Ins\xE9rer" does
// not. Too few rows would still compile and leave zeroed rows with null texts at the end.
const std::array<CommandInfo, kCommandCount> kCommands{{
    {C::ConfigNew, "ActConfigNew", "Nouvelle configuration...", "Ctrl+N", I::New, R::Off},
    {C::ConfigOpen, "ActConfigOpen", "Ouvrir fichier de configuration...", "", I::Open, R::Off},
    {C::ConfigSave, "ActConfigSave", "Sauver fichier de configuration", "", I::Save, R::Off},
    {C::ConfigSaveAs, "ActConfigSaveAs", "Sauver fichier de configuration sous...", "", I::Save, R::Off},
    {C::ConfigEdit, "ActConfigEdit", "Configuration des entr\xE9" "es...", "", I::InputConfig, R::Off},
    {C::DataOpen, "ActDataOpen", "Ouvrir fichier de donn\xE9" "es...", "Ctrl+O", I::Open, R::Off},
    {C::DataInsert, "ActDataInsert", "Ins\xE9rer fichier de donn\xE9" "es...", "", I::None, R::Off},
    {C::DataSave, "ActDataSave", "Sauver fichier de donn\xE9" "es", "Ctrl+S", I::Save, R::Off},
    {C::DataSaveAs, "ActDataSaveAs", "Sauver fichier de donn\xE9" "es sous...", "", I::Save, R::Off},
    {C::ChartExportBitmap, "ActChartExportBitmap", "Exporter en bitmap (BMP)", "", I::Save, R::Off},
    {C::ChartExportMetafile, "ActChartExportMetafile", "Exporter en metafichier (WMF)", "", I::Save, R::Off},
    {C::PrinterSetup, "ActPrinterSetup", "Configuration imprimante...", "", I::None, R::Off},
    {C::ChartPrint, "ActChartPrint", "Imprimer graphique", "", I::Print, R::Off},
    {C::ChartCopyToClipboardBitmap, "ActChartCopyToClipboardBitmap", "Copier en bitmap", "", I::Copy, R::On},
    {C::ChartCopyToClipboardMetafile, "ActChartCopyToClipboardMetafile", "Copier en metafichier", "", I::Copy, R::On},
    {C::ChartZoomPlus, "ActChartZoomPlus", "Zoom avant", "", I::ZoomIn, R::On},
    {C::ChartZoomMinus, "ActChartZoomMinus", "Zoom arri\xE8re", "", I::ZoomOut, R::On},
    {C::ChartZoomReset, "ActChartZoomReset", "Reset du zoom (\xE0 100 %)", "", I::ZoomReset, R::On},
    {C::ChartClearAll, "ActChartClearAll", "Effacer tous les relev\xE9s en cours", "", I::Erase, R::On},
    {C::ChartReinitSeries, "ActChartReinitSeries", "R\xE9initialiser affichage", "", I::None, R::Off},
    {C::AlarmResetCount, "ActAlarmResetCount", "Reset compteur alarmes", "", I::AlarmReset, R::On},
    {C::CaptureStart, "ActCaptureStart", "D\xE9marrer acquisition", "F9", I::Start, R::Off},
    {C::CaptureStop, "ActCaptureStop", "Arr\xEAter acquisition", "F10", I::Stop, R::OnlyThen},
    {C::CaptureRunTest, "ActCaptureRunTest", "Test", "F11", I::Test, R::Off},
    {C::CaptureDoResetHard, "ActCaptureDoResetHard", "Reset mat\xE9riel", "F12", I::None, R::On},
    {C::ShowHardwareInterface, "ActShowHardwareInterface", "Interface mat\xE9rielle...", "", I::None, R::Off},
    {C::ShowFormOptions, "ActShowFormOptions", "Options...", "", I::Options, R::Off},
    {C::ShowPluginsList, "ActShowPluginsList", "Plugins", "", I::None, R::Off},
    {C::ShowFormAbout, "ActShowFormAbout", "A propos...", "", I::None, R::Off},
    {C::Close, "ActClose", "Quitter", "", I::Quit, R::Off},
    {C::PluginGetInputsLabel, "ActPluginGetInputsLabel", "ActPluginGetInputsLabel", "", I::None, R::On},
    {C::ChartExport, "ActChartExport", "Exporter...", "", I::Save, R::Off},
    {C::ChartPrintPreview, "ActChartPrintPreview", "Aper\xE7u avant impression...", "", I::None, R::Off},
}};

// The enumerator's value is the row index: CaptureStart has 21 enumerators before it and so reads
// row 21. The index is not range-checked, so a number cast to CommandId must be below
// kCommandCount.
const CommandInfo& CommandInfoOf(CommandId id) { return kCommands[static_cast<std::size_t>(id)]; }

// An empty result means "leave the action as it is" and differs from a result holding false, so
// callers test for a value before reading it. During a capture, Off gives false, OnlyThen gives
// true and On gives the empty result.
std::optional<bool> EnabledByRule(const CommandInfo& command, bool captureRunning) {
  switch (command.inCapture) {
    case InCapture::Off: return !captureRunning;
    case InCapture::OnlyThen: return captureRunning;
    case InCapture::On: break;
  }
  return std::nullopt;
}

}  // namespace velnoris
