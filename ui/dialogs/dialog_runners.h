#pragma once
// How the main window shows the two configuration dialogs: each is created for one modal
// showing and destroyed when it closes. Message boxes raised meanwhile belong to the dialog.
#include <QWidget>

namespace velnoris {

struct Core;
class QtPlatformServices;

// The input configuration: the table is backed up for Restore and Cancel, the dialog placed
// as it was last time, opened on the input of `channel` (a click on the chart's legend names
// one; the command opens on the first), shown modally, its placement saved. Updating the
// chart afterwards is the caller's (ReinitSeries, whatever closed the dialog).
void RunInputConfigDialog(Core& core, QtPlatformServices& platform, QWidget* parent,
                          int channel = 0);

// The options dialog, centred on the screen. Refreshing the series afterwards, where the
// command asks for it, is the caller's.
void RunOptionsDialog(Core& core, QtPlatformServices& platform, QWidget* parent);

}  // namespace velnoris
