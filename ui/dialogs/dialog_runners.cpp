#include "ui/dialogs/dialog_runners.h"

#include "engine/channel_model.h"
#include "engine/command_dispatch.h"
#include "engine/core.h"
#include "ui/dialogs/frm_input_config.h"
#include "ui/dialogs/frm_options.h"
#include "ui/platform/form_placement_qt.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris {
namespace {

// While a dialog is shown, the boxes it raises stand over it, not over the main window.
class DialogParentScope {
 public:
  DialogParentScope(QtPlatformServices& platform, QWidget* dialog, QWidget* previous)
      : platform_(platform), previous_(previous) {
    platform_.SetDialogParent(dialog);
  }
  ~DialogParentScope() { platform_.SetDialogParent(previous_); }
  DialogParentScope(const DialogParentScope&) = delete;
  DialogParentScope& operator=(const DialogParentScope&) = delete;

 private:
  QtPlatformServices& platform_;
  QWidget* previous_;
};

}  // namespace

void RunInputConfigDialog(Core& core, QtPlatformServices& platform, QWidget* parent,
                          int channel) {
  BackupInputs(core.channels);
  TfmInputConfig dialog(core, parent);
  RestoreFormPlacement(core.paths.SettingsFile, dialog);
  dialog.kvCommutator1Change();
  dialog.SelectChannel(channel);
  {
    const DialogParentScope scope(platform, &dialog, parent);
    ShowForm(dialog, true);
  }
  DispatchCommand(platform, [&] { SaveFormPlacement(core.paths.SettingsFile, dialog); });
}

void RunOptionsDialog(Core& core, QtPlatformServices& platform, QWidget* parent) {
  // The dialog probes its first plug-in while it is built: its boxes already belong to it.
  const DialogParentScope scope(platform, parent, parent);
  TfmOptions dialog(core, parent);
  const DialogParentScope shown(platform, &dialog, parent);
  ShowForm(dialog, true);
}

}  // namespace velnoris
