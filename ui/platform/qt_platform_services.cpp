#include "ui/platform/qt_platform_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdio>

#include "host/plugin_messages.h"
#include "ui/base/core_text.h"
#include "ui/platform/file_dialogs.h"

namespace velnoris {

namespace {

FileDialogSetup SetupOf(const FileDialogRequest& request) {
  FileDialogSetup setup;
  setup.coreFilter = FromCore(request.filter);
  setup.defaultExtension = FromCore(request.defaultExtension);
  // The folder is made of file-system bytes while the filter and extension are cp1252 text, so
  // each needs its own conversion; swapping them would garble accented names.
  setup.directory = PathFromCore(request.initialDir);
  setup.multiSelect = request.multiSelect;
  return setup;
}

}  // namespace

QtPlatformServices::QtPlatformServices(QObject* parent) : QObject(parent) {
  waitDeadline_.setSingleShot(true);
  waitDeadline_.setTimerType(Qt::PreciseTimer);
}

// Override cursors form one stack for the whole application, so the ones still counted here are
// undone; otherwise the wait cursor would outlive this object.
QtPlatformServices::~QtPlatformServices() {
  // A plug-in message arriving later goes to stderr rather than to a platform that is gone.
  UnregisterPluginMessageTarget(this);
  while (waitCursorDepth_ > 0) SetWaitCursor(false);
}

QString QtPlatformServices::MessageTitle() { return QStringLiteral("Velnoris"); }
QString QtPlatformServices::QuestionTitle() { return QStringLiteral("Confirmation"); }

void QtPlatformServices::SetWindowSink(WindowSink* sink) {
  windowSink_ = sink;
  if (sink == nullptr) return;
  // The new sink receives what was reported before it was attached. Panels that were never set are
  // skipped, so the sink keeps its own initial text for them.
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (panels_[i]) sink->StatusPanelChanged(static_cast<int>(i), *panels_[i]);
  }
  if (caption_) sink->CaptionChanged(*caption_);
  if (captureRunning_) sink->ActionStatesChanged(*captureRunning_);
}

void QtPlatformServices::OnUiThread(const std::function<void()>& work) {
  // A blocking queued call to one's own thread would deadlock, so on the UI thread the work runs
  // directly.
  if (QThread::currentThread() == thread()) {
    work();
    return;
  }
  // The caller (a plug-in's own thread) waits until the user has closed the box.
  QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
}

QMessageBox::StandardButton QtPlatformServices::ShowBox(QMessageBox::Icon icon,
                                                         const QString& title,
                                                         const std::string& text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton defaultButton,
                                                         QMessageBox::StandardButton escapeButton) {
  QMessageBox::StandardButton answer = escapeButton;
  OnUiThread([&] {
    if (ending_) {
      std::fprintf(stderr, "velnoris : %s\n", FromCore(text).replace(QChar('\r'), QChar('\n')).toLocal8Bit().constData());
      return;
    }
    QMessageBox box(icon, title, FromCore(text), buttons, dialogParent_.data());
    // A file name or a plug-in's text with "<" in it is shown as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    box.exec();
    // A box closed in any other way than by one of its buttons counts as the escape button.
    QAbstractButton* clicked = box.clickedButton();
    const QMessageBox::StandardButton button =
        clicked != nullptr ? box.standardButton(clicked) : QMessageBox::NoButton;
    answer = button == QMessageBox::NoButton ? escapeButton : button;
  });
  return answer;
}

void QtPlatformServices::ShowMessage(const std::string& text) {
  ShowBox(QMessageBox::Information, MessageTitle(), text, QMessageBox::Ok, QMessageBox::Ok,
          QMessageBox::Ok);
}

void QtPlatformServices::ShowErrorBox(const std::string& text) {
  ShowBox(QMessageBox::Critical, MessageTitle(), text, QMessageBox::Ok, QMessageBox::Ok,
          QMessageBox::Ok);
}

// Enter answers Yes, the default button, while Escape or closing the box gives Cancel.
Answer QtPlatformServices::AskYesNoCancel(const std::string& text) {
  switch (ShowBox(QMessageBox::Question, QuestionTitle(), text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                  QMessageBox::Cancel)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

// Cancelling gives an empty list. Opening and saving each remember their own last folder.
std::vector<std::string> QtPlatformServices::ChooseOpenFiles(const FileDialogRequest& request) {
  std::vector<std::string> chosen;
  for (const QString& file : ChooseFilesToOpen(dialogParent_.data(), SetupOf(request),
                                               lastOpenFolder_)) {
    chosen.push_back(PathToCore(file));
  }
  return chosen;
}

std::optional<std::string> QtPlatformServices::ChooseSaveFile(const FileDialogRequest& request) {
  const QString file = ChooseFileToSave(dialogParent_.data(), SetupOf(request), lastSaveFolder_);
  // An empty name stands for a cancelled dialog.
  if (file.isEmpty()) return std::nullopt;
  return PathToCore(file);
}

void QtPlatformServices::ShowProgress(const std::string& caption, int percent) {
  // The sink expects 0 to 100, so 130 is shown as 100 and -5 as 0.
  if (progressSink_ != nullptr) progressSink_->Show(FromCore(caption), std::clamp(percent, 0, 100));
}

void QtPlatformServices::SetProgressCancellable(bool on) {
  if (progressSink_ != nullptr) progressSink_->SetCancellable(on);
}

bool QtPlatformServices::ProgressCancelRequested() {
  return progressSink_ != nullptr && progressSink_->CancelRequested();
}

void QtPlatformServices::HideProgress() {
  if (progressSink_ != nullptr) progressSink_->Hide();
}

// Calls nest: two with true need two with false. A surplus false is ignored, since restoring then
// would remove an override cursor set elsewhere, such as the one from the plug-in wait hook in
// RunWindowProgram.
void QtPlatformServices::SetWaitCursor(bool on) {
  if (on) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++waitCursorDepth_;
  } else if (waitCursorDepth_ > 0) {
    QGuiApplication::restoreOverrideCursor();
    --waitCursorDepth_;
  }
}

// User input is included, so a command may start inside this call and the caller's state may have
// changed on return.
void QtPlatformServices::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtPlatformServices::WaitForEvents(uint32_t maxWaitMs) {
  if (maxWaitMs == 0) {
    ProcessEvents();
    return;
  }
  // The deadline wakes the dispatcher when nothing else does. Blocking in one dispatch, rather
  // than in a loop of our own, returns as soon as events were handled, keeps a posted quit
  // (a nested loop removes those on entry) and blocks again after an exit was asked for.
  // A wait nested in a dispatch of this one restarts the same timer: this one's dispatch has
  // then returned, and its caller asks again for what remains of its time.
  waitDeadline_.start(static_cast<int>(std::min<uint32_t>(maxWaitMs, INT_MAX)));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtPlatformServices::StatusPanelChanged(StatusPanel which, const std::string& text) {
  const int panel = static_cast<int>(which);
  // The enum value is used as an index, so one outside the panels is ignored.
  if (panel < 0 || panel >= static_cast<int>(panels_.size())) return;
  const QString shown = FromCore(text);
  // Stored even without a sink, for SetWindowSink to replay.
  panels_[static_cast<std::size_t>(panel)] = shown;
  if (windowSink_ != nullptr) windowSink_->StatusPanelChanged(panel, shown);
}

void QtPlatformServices::WindowCaptionChanged(const std::string& caption) {
  caption_ = FromCore(caption);
  if (windowSink_ != nullptr) windowSink_->CaptionChanged(*caption_);
}

void QtPlatformServices::ActionStatesChanged(bool captureRunning) {
  captureRunning_ = captureRunning;
  if (windowSink_ != nullptr) windowSink_->ActionStatesChanged(captureRunning);
}

// Repaints and zoom changes are not stored; without a sink they are dropped.
void QtPlatformServices::RepaintChart() {
  if (windowSink_ != nullptr) windowSink_->RepaintChart();
}

void QtPlatformServices::RunLater(std::function<void()> task) {
  // Queued, whatever thread asks: it runs on the user-interface thread from its event loop.
  QMetaObject::invokeMethod(
      this,
      [this, task = std::move(task)]() mutable {
        if (deferWhile_ && deferWhile_()) {
          constexpr int kRetryMs = 50;
          QTimer::singleShot(kRetryMs, this, [this, task = std::move(task)]() mutable { RunLater(std::move(task)); });
          return;
        }
        task();
      },
      Qt::QueuedConnection);
}

void QtPlatformServices::PluginMessageNoted(const std::string& text) {
  // Never waited for: the capture that noted it goes on at once.
  QMetaObject::invokeMethod(
      this,
      [this, shown = FromCore(text)] {
        if (windowSink_ != nullptr) windowSink_->PluginMessageNoted(shown);
      },
      Qt::QueuedConnection);
}

void QtPlatformServices::ChartZoomApplied(int percent) {
  if (windowSink_ != nullptr) windowSink_->ChartZoomApplied(percent);
}

}  // namespace velnoris
