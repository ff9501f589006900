#pragma once
// Every command of the main window as data: its identifier, caption, shortcut, picture and what
// the enabling rule does with it during a capture. The window builds its actions from this
// table and applies EnabledByRule; tests read the same table.
#include <array>
#include <optional>
#include <string>

namespace velnoris {

enum class CommandId {
  ConfigNew, ConfigOpen, ConfigSave, ConfigSaveAs, ConfigEdit,
  DataOpen, DataInsert, DataSave, DataSaveAs,
  ChartExportBitmap, ChartExportMetafile, PrinterSetup, ChartPrint,
  ChartCopyToClipboardBitmap, ChartCopyToClipboardMetafile,
  ChartZoomPlus, ChartZoomMinus, ChartZoomReset, ChartClearAll, ChartReinitSeries,
  AlarmResetCount,
  CaptureStart, CaptureStop, CaptureRunTest, CaptureDoResetHard,
  ShowHardwareInterface, ShowFormOptions, ShowPluginsList, ShowFormAbout,
  Close, PluginGetInputsLabel,
  ChartExport, ChartPrintPreview,
};
constexpr int kCommandCount = 33;

// What the enabling rule does with a command while a capture runs.
enum class InCapture {
  Off,       // enabled exactly when no capture runs
  On,        // left alone by the rule
  OnlyThen,  // enabled exactly while a capture runs (Stop)
};

// Picture numbers of the window's image list.
enum class CommandIcon {
  None = -1, New = 0, Open = 1, Save = 2, Copy = 4, Paste = 5, Print = 6, InputConfig = 7,
  Stop = 8, Start = 9, Options = 10, Erase = 11, ZoomOut = 12, ZoomIn = 13, ZoomReset = 14,
  Test = 15, AlarmReset = 16, Quit = 17,
};

struct CommandInfo {
  CommandId id;
  const char* name;      // "ActDataOpen"
  const char* caption;   // cp1252; the hint too, but for the two zoom steps
  const char* shortcut;  // "Ctrl+O", "F9", or "" for none
  CommandIcon icon;
  InCapture inCapture;
};

extern const std::array<CommandInfo, kCommandCount> kCommands;

const CommandInfo& CommandInfoOf(CommandId id);
// The enabled state the rule gives the command, or nothing when the rule leaves it alone.
std::optional<bool> EnabledByRule(const CommandInfo& command, bool captureRunning);

}  // namespace velnoris
