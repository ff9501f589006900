#include "ui/main/window_program.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QIcon>

#include "common/clock.h"
#include "common/file_layout.h"
#include "common/locale_settings.h"
#include "engine/command_dispatch.h"
#include "engine/config_commands.h"
#include "engine/core.h"
#include "engine/given_files.h"
#include "engine/publishing.h"
#include "engine/startup.h"
#include "host/plugin_isolation.h"
#include "ui/base/core_text.h"
#include "ui/main/command_bindings.h"
#include "ui/main/frm_main.h"
#include "ui/main/given_files_qt.h"
#include "ui/main/stop_signals.h"
#include "ui/platform/form_placement_qt.h"
#include "ui/platform/french_translations.h"
#include "ui/platform/progress_sink.h"
#include "ui/platform/qt_platform_services.h"
#include "ui/platform/single_instance.h"
#include "ui/windows/frm_plugins.h"
#include "ui/windows/frm_progress.h"

namespace velnoris {
namespace {

// The core's progress requests shown in the progress window.
class ProgressWindowSink final : public ProgressSink {
 public:
  explicit ProgressWindowSink(TfmProgress& window) : window_(window) {}
  void Show(const QString& caption, int percent) override { window_.ShowShare(caption, percent); }
  void Hide() override { window_.HideProgress(); }
  void SetCancellable(bool on) override { window_.SetCancellable(on); }
  bool CancelRequested() override { return window_.CancelRequested(); }

 private:
  TfmProgress& window_;
};

}  // namespace

int RunWindowProgram(int argc, char** argv, const std::string& programFile,
                     const std::optional<std::string>& configFile,
                     const std::vector<std::string>& files) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velnoris"));
  QApplication::setDesktopFileName(QStringLiteral("velnoris"));
  InstallFrenchTranslations(app);
  QStringList givenFiles;  // absolute: the running window has a folder of its own
  for (const std::string& file : files) givenFiles << QFileInfo(PathFromCore(file)).absoluteFilePath();
  SingleInstance guard(SingleInstance::DefaultName());
  if (guard.Claim(givenFiles) == SingleInstance::Outcome::HandedOver) return 0;

  QtPlatformServices platform;
  SystemClock clock;
  Core core(platform, clock, UserDecimalSeparator());

  // The main window first, so that every message of the start-up has its owner.
  TfmMain main(core, platform);
  platform.SetDialogParent(&main);
  platform.SetWindowSink(&main);
  StartUpBeforeWindows(core, programFile);
  const QString iconFile = PathFromCore(core.paths.Layout.iconFile);
  QApplication::setWindowIcon(QFile::exists(iconFile) ? QIcon(iconFile) : QIcon::fromTheme(QStringLiteral("velnoris")));

  BindCommands(main, core, platform);
  TfmProgress progress;  // the progress window of the whole run
  progress.setObjectName(QStringLiteral("fmProgress"));
  ProgressWindowSink progressSink(progress);
  platform.SetProgressSink(&progressSink);
  RestoreAllFormsPlacement(core.paths.SettingsFile);
  main.SetClosingStep([&core] {
    SaveAllFormsPlacement(core.paths.SettingsFile);
    RunClosingStep(core);
  });
  QObject::connect(&guard, &SingleInstance::raiseRequested, &main, [&main] { BringFormToFront(main); });
  const auto openFiles = [&core](const std::vector<std::string>& paths) { OpenGivenFiles(core, paths); };
  new FileDropTarget(main, openFiles);
  if (QMenu* fileMenu = main.menuBar()->actions().isEmpty() ? nullptr : main.menuBar()->actions().front()->menu())
    AddRecentFilesMenu(*fileMenu, core.recentFiles, [openFiles](const std::string& path) { openFiles({path}); });
  StopSignals stops;
  QObject::connect(&stops, &StopSignals::stopRequested, &main, [&main] { main.CloseWithoutQuestions(); });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &main,
                   [&main](QSessionManager&) { main.CloseWithoutQuestions(); });

  // A plug-in call slower than a tenth of a second: the window keeps repainting and shows the
  // wait cursor, but no command runs until the call has ended.
  bool waiting = false;
  SetPluginWaitHook([&waiting](bool stillWaiting) {
    if (stillWaiting && !waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!stillWaiting && waiting) QApplication::restoreOverrideCursor();
    waiting = stillWaiting;
    if (stillWaiting) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  // A plug-in's queued messages are shown from the event loop, never from inside such a wait.
  platform.SetRunLaterDeferredWhile([&waiting] { return waiting; });
  struct HookRemoval {
    ~HookRemoval() { SetPluginWaitHook(nullptr); }
  } hookRemoval;
  HandedOverFiles handedOver([&waiting] { return waiting || QApplication::activeModalWidget() != nullptr; },
                             openFiles);
  QObject::connect(&guard, &SingleInstance::filesReceived, &handedOver,
                   [&handedOver](const QStringList& paths) { handedOver.Add(PathsToCore(paths)); });

  main.show();
  StartUpPlugin(core);
  // The publisher's trouble reaches the status bar between captures too (a tick looks at it
  // during one); the look is cheap and at most once a second.
  QTimer publishWatch;
  QObject::connect(&publishWatch, &QTimer::timeout, &main, [&core] { LookAtPublishing(core); });
  publishWatch.start(1000);
  main.PluginsWindow().ShowPluginList(core.host.PluginList);
  // A stop signal during the start-up (a plug-in's box up, say) has closed the window already;
  // the event loop would wait for ever for a quit that was asked before it ran.
  if (main.Ended()) return 0;
  main.PluginsWindow().ShowFileLayout(DescribeFileLayout(core.paths.Layout));
  // A configuration that cannot be loaded has said why in the error box; the window goes on.
  if (configFile) DispatchCommand(platform, [&core, &configFile] { OpenInputConfig(core, *configFile); });
  openFiles(PathsToCore(givenFiles));
  return QApplication::exec();
}

}  // namespace velnoris
