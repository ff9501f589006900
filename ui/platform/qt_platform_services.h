#pragma once
// The platform services of the window program, with Qt: message boxes, questions, file dialogs,
// the event pump, the wait cursor, and the refresh requests forwarded to the main window and the
// progress window. Core texts are converted from cp1252 here and nowhere else.
//
// Lives on the user-interface thread. The three boxes may be asked for from any thread (a
// plug-in's message): they are then shown on the user-interface thread while the caller waits.
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "common/platform_services.h"
#include "ui/platform/progress_sink.h"
#include "ui/platform/window_sink.h"

namespace velnoris {

class QtPlatformServices final : public QObject, public PlatformServices {
  Q_OBJECT

 public:
  explicit QtPlatformServices(QObject* parent = nullptr);
  // Gives back a wait cursor still set and stops being the target of plug-in messages.
  ~QtPlatformServices() override;

  // The window that owns the boxes and dialogs (none: they are top-level windows of their own).
  void SetDialogParent(QWidget* parent) { dialogParent_ = parent; }
  // Borrowed; may be null. The texts and states reported before a window sink was set are
  // passed on to it at once.
  void SetWindowSink(WindowSink* sink);
  void SetProgressSink(ProgressSink* sink) { progressSink_ = sink; }

  // Titles of the boxes.
  static QString MessageTitle();
  static QString QuestionTitle();

  void ShowMessage(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  std::vector<std::string> ChooseOpenFiles(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
  void ShowProgress(const std::string& caption, int percent) override;
  void HideProgress() override;
  void SetProgressCancellable(bool on) override;
  bool ProgressCancelRequested() override;
  // Nested: the cursor comes back after as many "off" as there were "on"; an extra "off" does
  // nothing.
  void SetWaitCursor(bool on) override;
  void ProcessEvents() override;
  // Sleeps in the event dispatcher until events arrive or maxWaitMs has passed, dispatches what
  // is there, and returns: the caller waits again for what remains of its interval.
  void WaitForEvents(uint32_t maxWaitMs) override;
  void StatusPanelChanged(StatusPanel panel, const std::string& text) override;
  void WindowCaptionChanged(const std::string& caption) override;
  void ActionStatesChanged(bool captureRunning) override;
  void RepaintChart() override;
  void ChartZoomApplied(int percent) override;
  // Posted to the event loop; while `deferWhile` answers true (a plug-in call is being waited
  // for, the loop then only repaints) it waits a little longer.
  void RunLater(std::function<void()> task) override;
  void PluginMessageNoted(const std::string& text) override;
  void SetRunLaterDeferredWhile(std::function<bool()> deferWhile) { deferWhile_ = std::move(deferWhile); }

  int WaitCursorDepth() const { return waitCursorDepth_; }

  // The program is ending (a stop signal, the end of the session): no box waits for a click
  // any more. Their texts go to stderr, and a question is answered Cancel.
  void SetEnding() { ending_ = true; }
  bool Ending() const { return ending_; }

 private:
  QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const QString& title,
                                      const std::string& text, QMessageBox::StandardButtons buttons,
                                      QMessageBox::StandardButton defaultButton,
                                      QMessageBox::StandardButton escapeButton);
  // Runs `work` on the user-interface thread and waits for it.
  void OnUiThread(const std::function<void()>& work);

  QPointer<QWidget> dialogParent_;
  WindowSink* windowSink_ = nullptr;
  ProgressSink* progressSink_ = nullptr;
  int waitCursorDepth_ = 0;
  bool ending_ = false;
  std::function<bool()> deferWhile_;
  QString lastOpenFolder_;
  QString lastSaveFolder_;
  std::array<std::optional<QString>, 6> panels_{};
  std::optional<QString> caption_;
  std::optional<bool> captureRunning_;
  // The deadline of WaitForEvents, one for every wait: a timer made per wait costs four
  // allocations and their frees at every capture tick.
  QTimer waitDeadline_;
};

}  // namespace velnoris
