#pragma once
// Everything the core asks of the windowing platform, in one small interface. The Qt window
// implements it; the headless program implements it on the terminal; tests implement it with a
// scripted fake. All texts are cp1252 bytes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velnoris {

enum class Answer { Yes, No, Cancel };

// The six panels of the status bar, from the left.
enum class StatusPanel : int {
  RunIndicator = 0,  // ">", " >", ... during a capture
  Plugin = 1,        // the active plug-in's file name
  Ports = 2,         // the ports it drives
  Alarms = 3,        // "Alarmes : %d (%d)"
  Record = 4,        // "Enr. - %d" while a record window is open
  CaptureState = 5,  // idle or capturing
};
constexpr int kStatusPanelCount = 6;

struct FileDialogRequest {
  std::string filter;            // "Fichiers de données (*.dat)|*.dat"
  std::string defaultExtension;  // "dat"
  std::string initialDir;        // may be empty
  bool multiSelect = false;      // open dialogs only
};

class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  // An information message box.
  virtual void ShowMessage(const std::string& text) = 0;
  // The application's general error box, for errors that no command handles.
  virtual void ShowErrorBox(const std::string& text) = 0;
  // A Yes/No/Cancel confirmation; closing the box counts as Cancel.
  virtual Answer AskYesNoCancel(const std::string& text) = 0;

  // File choice; empty result when the user cancels.
  virtual std::vector<std::string> ChooseOpenFiles(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) = 0;

  // The progress window and the wait cursor of long operations.
  virtual void ShowProgress(const std::string& caption, int percent) = 0;
  virtual void HideProgress() = 0;
  virtual void SetWaitCursor(bool on) = 0;
  // While an operation can be cancelled, the progress window offers "Annuler"; whether it was
  // pressed since the offer. A platform without one never reports a cancel.
  virtual void SetProgressCancellable(bool /*on*/) {}
  virtual bool ProgressCancelRequested() { return false; }

  // Dispatches the events that are pending now, then returns.
  virtual void ProcessEvents() = 0;
  // Dispatches events as they arrive for at most maxWaitMs milliseconds, blocking (not
  // spinning) while none arrives. It may return earlier, after events were dispatched.
  virtual void WaitForEvents(uint32_t maxWaitMs) = 0;

  // Refresh requests: the core keeps the texts, the platform shows them.
  virtual void StatusPanelChanged(StatusPanel panel, const std::string& text) = 0;
  virtual void WindowCaptionChanged(const std::string& caption) = 0;
  virtual void ActionStatesChanged(bool captureRunning) = 0;
  virtual void RepaintChart() = 0;
  // The zoom commands: the view cancels any zoom or scroll made with the mouse, shows the
  // percentage (100: the whole automatic ranges) and the zoom hints follow.
  virtual void ChartZoomApplied(int percent) = 0;

  // Runs `task` once the command in progress has returned to the event loop (and no plug-in
  // call is being waited for). Without an event loop of its own, a platform runs it at once.
  virtual void RunLater(std::function<void()> task) { task(); }
  // A plug-in's message that was not shown in a box (a capture was running): the window keeps
  // the latest one in view. Nothing by default.
  virtual void PluginMessageNoted(const std::string& text) { (void)text; }
};

}  // namespace velnoris
