#include "engine/capture_loop.h"

#include <algorithm>
#include <array>

#include "engine/series_plotting.h"
#include "common/errors.h"
#include "common/paths.h"
#include "engine/alarm_detection.h"
#include "engine/auto_record.h"
#include "engine/capture_wait.h"
#include "engine/continuous_log.h"
#include "engine/core.h"
#include "host/plugin_library.h"
#include "host/plugin_messages.h"
#include "host/plugin_registry.h"

namespace velnoris {

namespace {

// Start-of-capture steps, then one tick after another until a stop request is found after a
// tick's wait. A Start dispatched while this loop finishes a stopped tick runs a whole new loop
// inside it; this loop then resumes, sees the stop request of the inner one and ends too.
void RunCaptureLoop(Core& core) {
  CaptureState& capture = core.capture;
  const int32_t interval = core.settings.CaptureInterval;  // later changes wait for the next capture
  // An isolated plug-in is given ten intervals to answer a read before it counts as hung.
  if (core.host.ActivePlugin.Handle)
    core.host.ActivePlugin.Handle->SetCaptureInterval(interval > 0 ? static_cast<uint32_t>(interval) : 0);
  if (core.settings.ChartClearAtStartOfCapture)
    ClearAllSeries(core.series, core.channels, core.platform);
  if (core.settings.ChartInsertMarkerOnStartCapture) InsertStartMarker(core);

  TAutoRecordToDisk& record = capture.AutoRecordToDisk;
  record.Active = 0;
  record.Count = 0;
  record.SecondCount = 0;
  core.documents.DataModified = true;
  BeginContinuousLog(core.continuousLog, core.settings, core.paths, core.decimalSeparator);
  BeginPublishingCapture(core);
  // However the loop ends, what the log holds is written and a failure of it told.
  struct LogEnd {
    Core& core;
    ~LogEnd() {
      try {
        EndContinuousLog(core);
      } catch (...) {  // an error box that fails cannot be told either
      }
    }
  } logEnd{core};


  // An error from any step below leaves the loop; the Start command then stops the capture.
  do {
    UpdateRunIndicator(core.statusPanels);
    core.platform.ProcessEvents();
    ReadInputs(core);
    PlotInputs(core);
    LogTick(core);
    PublishTick(core);
    EvaluateAlarms(core);
    StepRecordWindow(core.statusPanels, core.capture);
    CheckAutoRecord(core);
    WaitCaptureInterval(core.clock, core.platform, capture, interval);
  } while (!capture.CaptureStopRequested);

  // A stop requested before the alarm step of the last tick let the alarm and record steps run:
  // a change there opened a window after the Stop command had written the open one. Write it
  // now, or the next start would drop the samples of that change.
  if (record.Active != 0) WriteAutoRecord(core);
  FinishRecordWrites(core);
}

// "L'acquisition a été arrêtée : ..." with the plug-in's name, then what went wrong.
std::string CaptureFailureText(const Core& core, const std::string& why) {
  const std::string name = ExtractFileNameWithoutExt(core.host.ActivePlugin.PluginFileName);
  std::string text = "L'acquisition a \xE9t\xE9 arr\xEAt\xE9" "e : la lecture des entr\xE9" "es du plugin \"" +
                     name + "\" a \xE9" "chou\xE9" "e.";
  if (!why.empty()) text += "\r" + why;
  return text;
}

}  // namespace

void ActCaptureStart(Core& core) {
  RequirePluginLoaded(core.host, core.platform);  // without a plug-in: its message, then a silent abort
  CaptureState& capture = core.capture;
  capture.CaptureStopRequested = false;
  capture.CaptureRunning = true;
  core.platform.ActionStatesChanged(true);
  UpdateCaptureStatePanel(core.statusPanels, core.capture, core.continuousLog, core.publishing.note);
  core.capture.CaptureFailure.clear();
  // A plug-in's messages go to the log and the status while the capture runs: a box would hold
  // the capture until it is closed.
  struct QuietPluginMessages {
    QuietPluginMessages() { SetPluginMessagesDuringCapture(true); }
    ~QuietPluginMessages() { SetPluginMessagesDuringCapture(false); }
  } quiet;
  try {
    RunCaptureLoop(core);
    EndPublishingCapture(core);
  } catch (...) {
    // Nothing is captured any more: the window must say so (idle state, Start enabled, Stop
    // disabled) instead of "Acquisition en cours" over a dead loop. The open record window gets
    // its write as at a Stop; should that fail too, the first error is the one told.
    if (capture.CaptureRunning) {
      try {
        ActCaptureStop(core);
      } catch (const Error&) {
      }
    }
    EndPublishingCapture(core);  // the status says the capture ended
    throw;
  }
  // A capture that ended on a failed read says so once it has stopped: meant to run unattended,
  // it must not end in silence.
  if (!core.capture.CaptureFailure.empty()) {
    std::string text;
    text.swap(core.capture.CaptureFailure);
    throw Error(text);
  }
}

void ActCaptureStop(Core& core) {
  CaptureState& capture = core.capture;
  capture.CaptureStopRequested = true;
  capture.CaptureRunning = false;

  // The idle state is shown even when writing the open record window fails: the program is
  // idle from here on, and the commands must say so (Start enabled again, Stop disabled).
  auto showIdle = [&core] {
    core.platform.ActionStatesChanged(false);
    core.statusPanels.Set(StatusPanel::RunIndicator, "");
    UpdateCaptureStatePanel(core.statusPanels, core.capture, core.continuousLog, core.publishing.note);
  };
  try {
    if (capture.AutoRecordToDisk.Active != 0) WriteAutoRecord(core);
    FinishRecordWrites(core);
  } catch (...) {
    showIdle();
    throw;
  }
  showIdle();
}

void ReadInputs(Core& core) {
  // Owned by this call. Initialised so that an entry a plug-in leaves unwritten holds a known
  // value; only the first AnalogCapacity / DigitalCapacity entries are used.
  AnalogValues analog{};
  DigitalValues digital{};
  // An error from the plug-in (a crash, an absent entry) or its flag at 0 is a failed read.
  std::string why;
  if (!core.host.ActivePlugin.Loaded || !PluginReadValues(core.host, analog, digital, &why)) {
    // A failed read stops the capture; the values of the last tick stay in the table, and the
    // reason is told once the capture has ended.
    core.capture.CaptureFailure = CaptureFailureText(core, why);
    ActCaptureStop(core);
    return;
  }
  const TPlugin& plugin = core.host.ActivePlugin;
  // A plug-in reporting more than 64 inputs gets its first 64 copied: the buffers hold no more.
  constexpr int kEntries = static_cast<int>(HWL_VALUE_COUNT);
  const int analogCount = std::min<int>(plugin.AnalogCapacity, kEntries);
  const int digitalCount = std::min<int>(plugin.DigitalCapacity, kEntries);
  auto& inputs = core.channels.Inputs;
  for (int i = 0; i < analogCount; ++i) {
    inputs[static_cast<std::size_t>(i)].ActualValue = analog[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < digitalCount; ++i) {
    inputs[static_cast<std::size_t>(kFirstDigitalChannel + i)].ActualState =
        digital[static_cast<std::size_t>(i)];
  }
}

void UpdateRunIndicator(StatusPanels& panels) {
  const std::string& now = panels.Text(StatusPanel::RunIndicator);
  const char* next = ">";
  if (now == ">") {
    next = " >";
  } else if (now == " >") {
    next = "  >";
  } else if (now == "  >") {
    next = "   >";
  }
  panels.Set(StatusPanel::RunIndicator, next);
}

void UpdateCaptureStatePanel(StatusPanels& panels, const CaptureState& capture,
                             const ContinuousLog& log, std::string_view publishingNote) {
  std::string text = capture.CaptureRunning ? "Acquisition en cours (Stop = F10)..."
                                                 : "En attente (Start = F9)...";
  text += ContinuousLogNote(log);
  text += publishingNote;
  panels.Set(StatusPanel::CaptureState, text);
}

}  // namespace velnoris
