/*
 * Connects command ids to the functions that carry them out. BindCommands wraps each table row in
 * a closure over one CommandScope and hands the full set to the main window, whose RunCommand
 * dispatches the closure stored under the triggered id. Many rows forward straight to an engine or
 * chart output command; the helpers above the table cover those that open a window or must refresh
 * the series after a dialog.
 */
#include "ui/main/command_bindings.h"

#include "engine/alarm_detection.h"
#include "engine/capture_loop.h"
#include "engine/chart_commands.h"
#include "engine/config_commands.h"
#include "engine/core.h"
#include "engine/data_commands.h"
#include "engine/plugin_activation.h"
#include "engine/plugin_commands.h"
#include "engine/series_plotting.h"
#include "ui/dialogs/dialog_runners.h"
#include "ui/main/chart_export_command.h"
#include "ui/main/chart_output_commands.h"
#include "ui/main/frm_main.h"
#include "ui/platform/form_placement_qt.h"
#include "ui/windows/frm_about.h"
#include "ui/windows/frm_plugins.h"

namespace velnoris {
namespace {

using C = CommandId;
using S = const CommandScope&;

// The input configuration dialog opened on a channel: its command opens it on the first
// input, a click on a legend entry on that entry's input (also during a capture: its modal
// loop then holds the capture until it closes).
void EditInputs(S s, int channel) {
  RunInputConfigDialog(s.core, s.platform, &s.main, channel);
  // Runs once the dialog has returned, with no look at how it was closed, so the series follow the
  // channels as the dialog left them.
  ReinitSeries(s.core.series, s.core.channels, s.core.host.ActivePlugin, s.core.platform);
}

void ShowPlugins(S s) {
  TfmPlugins& plugins = s.main.PluginsWindow();
  // The plug-ins window outlives each showing, so its list is filled again from the host every
  // time before it opens.
  plugins.ShowPluginList(s.core.host.PluginList);
  plugins.ShowModal();
}

// ShowFormOptions opens the same dialog but stops there; this command goes on to restyle and
// reinitialise the series.
void ShowHardwareInterface(S s) {
  RunOptionsDialog(s.core, s.platform, &s.main);
  ApplySeriesStyles(s.core.series, s.core.channels, s.core.platform);
  ReinitSeries(s.core.series, s.core.channels, s.core.host.ActivePlugin, s.core.platform);
}

void ShowAbout(S s) {
  // Built on the stack, so each showing gets a new window that is gone when the handler returns.
  TfmAbout about(&s.main);
  ShowForm(about, true);
}

}  // namespace

// The entries capture nothing, which lets them convert to plain function pointers. An extra row
// fails to compile, but a missing one leaves a zeroed binding with a null run, so a new command
// needs its row here.
const std::array<CommandBinding, kCommandCount> kCommandBindings{{
    {C::ConfigNew, [](S s) { ActConfigNew(s.core); }},
    {C::ConfigOpen, [](S s) { ActConfigOpen(s.core); }},
    {C::ConfigSave, [](S s) { ActConfigSave(s.core); }},
    {C::ConfigSaveAs, [](S s) { ActConfigSaveAs(s.core); }},
    {C::ConfigEdit, [](S s) { EditInputs(s, 0); }},
    {C::DataOpen, [](S s) { ActDataOpen(s.core); }},
    {C::DataInsert, [](S s) { ActDataInsert(s.core); }},
    {C::DataSave, [](S s) { ActDataSave(s.core); }},
    {C::DataSaveAs, [](S s) { ActDataSaveAs(s.core); }},
    {C::ChartExportBitmap, [](S s) { ActChartExportBitmap(s.main, s.core); }},
    {C::ChartExportMetafile, [](S s) { ActChartExportMetafile(s.main, s.core); }},
    {C::PrinterSetup, [](S s) { ActPrinterSetup(s.main); }},
    {C::ChartPrint, [](S s) { ActChartPrint(s.main, s.core); }},
    {C::ChartCopyToClipboardBitmap, [](S s) { ActChartCopyToClipboardBitmap(s.main); }},
    {C::ChartCopyToClipboardMetafile, [](S s) { ActChartCopyToClipboardMetafile(s.main); }},
    {C::ChartZoomPlus, [](S s) { ActChartZoomPlus(s.core); }},
    {C::ChartZoomMinus, [](S s) { ActChartZoomMinus(s.core); }},
    {C::ChartZoomReset, [](S s) { ActChartZoomReset(s.core); }},
    {C::ChartClearAll, [](S s) { ActChartClearAll(s.core); }},
    {C::ChartReinitSeries, [](S s) { ActChartReinitSeries(s.core); }},
    {C::AlarmResetCount, [](S s) { ActAlarmResetCount(s.core); }},
    {C::CaptureStart, [](S s) { ActCaptureStart(s.core); }},
    {C::CaptureStop, [](S s) { ActCaptureStop(s.core); }},
    {C::CaptureRunTest, [](S s) { ActCaptureRunTest(s.core); }},
    {C::CaptureDoResetHard, [](S s) { ActCaptureDoResetHard(s.core); }},
    {C::ShowHardwareInterface, ShowHardwareInterface},
    {C::ShowFormOptions, [](S s) { RunOptionsDialog(s.core, s.platform, &s.main); }},
    {C::ShowPluginsList, ShowPlugins},
    {C::ShowFormAbout, ShowAbout},
    {C::Close, [](S s) { s.main.close(); }},
    {C::PluginGetInputsLabel, [](S s) { LoadInputLabels(s.core); }},
    {C::ChartExport, [](S s) { ActChartExport(s.main, s.core); }},
    {C::ChartPrintPreview, [](S s) { ActChartPrintPreview(s.main, s.core); }},
}};

void BindCommands(TfmMain& main, Core& core, QtPlatformServices& platform) {
  const CommandScope scope{core, platform, main};
  TfmMain::CommandHandlers handlers;
  for (const CommandBinding& binding : kCommandBindings) {
    // Stored by id, so the row order does not decide which handler runs. The scope is copied, but
    // it holds references: core, platform and window must outlive the handlers.
    handlers[static_cast<std::size_t>(binding.id)] = [scope, run = binding.run] { run(scope); };
  }
  // A legend click passes its own channel, for example 5, where ConfigEdit passes 0; the window
  // has already raised a negative channel to 0.
  main.SetCommandHandlers(std::move(handlers), [scope](int channel) { EditInputs(scope, channel); });
}

}  // namespace velnoris
