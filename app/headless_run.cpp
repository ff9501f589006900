#include "app/headless_run.h"

#include "app/terminal_platform.h"
#include "common/clock.h"
#include "common/locale_settings.h"
#include "engine/capture_loop.h"
#include "engine/close_query.h"
#include "engine/command_dispatch.h"
#include "engine/config_commands.h"
#include "engine/core.h"
#include "engine/startup.h"

namespace velnoris {

namespace {

// The capture runs until a signal or the deadline asks the Stop command to end it.
void RunCapture(Core& core, TerminalPlatform& platform, const HeadlessOptions& options,
                const Clock& clock) {
  platform.SetStopHandler([&core] {
    if (core.capture.CaptureRunning) DispatchCommand(core.platform, [&core] { ActCaptureStop(core); });
  });
  if (options.seconds) {
    platform.SetStopDeadline(clock.TickMs() + static_cast<uint32_t>(*options.seconds) * 1000u);
  }
  platform.StartStatusLines();
  DispatchCommand(core.platform, [&core] { ActCaptureStart(core); });
  platform.StopStatusLines();
  if (platform.CaptureStarted()) platform.PrintStatusLine();  // the state it ended in

  // A capture ended by an error is still running: stop it, which writes an open record window.
  if (core.capture.CaptureRunning) DispatchCommand(core.platform, [&core] { ActCaptureStop(core); });
}

}  // namespace

int RunHeadless(const HeadlessOptions& options, const std::string& programFile, std::FILE* out,
                std::FILE* err) {
  SystemClock clock;
  TerminalPlatform platform(out, err, clock);
  platform.CatchStopSignals();  // a signal during start-up stops the capture at its first tick
  Core core(platform, clock, UserDecimalSeparator());

  RunStartUp(core, programFile);
  // A configuration that cannot be loaded ends the program before any capture, the settings
  // untouched: the error has been shown, then what it means here.
  if (options.config &&
      !DispatchCommand(core.platform, [&] { OpenInputConfig(core, *options.config); })) {
    core.platform.ShowMessage("velnoris : la configuration des entr\xE9" "es \"" + *options.config +
                              "\" n'a pas pu \xEAtre charg\xE9" "e ; aucune acquisition.");
    return kExitConfigNotLoaded;
  }
  RunCapture(core, platform, options, clock);

  if (CaptureAllowsClose(core.capture, core.platform)) DispatchCommand(core.platform, [&core] { RunClosingStep(core); });

  if (!platform.CaptureStarted()) return kExitNoCapture;
  return platform.ErrorBoxCount() > 0 ? kExitErrorReported : kExitCaptured;
}

}  // namespace velnoris
