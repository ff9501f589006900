#pragma once
// The platform services of the headless program, on the terminal: messages and the general
// error box go to stderr (cp1252 converted to UTF-8), questions are answered No, file choices
// are cancelled, and the six status-panel texts go to stdout once a second while status lines
// are on. Events are SIGINT and SIGTERM (through a self-pipe) and a stop deadline; waiting for
// them blocks in poll() instead of spinning.
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/platform_services.h"

namespace velnoris {

class TerminalPlatform final : public PlatformServices {
 public:
  // out, err: borrowed, must outlive the platform. clock: borrowed, gives the tick counter used
  // for the deadline and the status-line cadence.
  TerminalPlatform(std::FILE* out, std::FILE* err, const Clock& clock);
  ~TerminalPlatform() override;  // restores the signal dispositions it replaced
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // Catches SIGINT, SIGTERM and SIGHUP from now on: each becomes an event for the stop handler (SIGPIPE
  // is ignored meanwhile, so a closed output fails a write instead of ending the program). The
  // third signal that arrives before being dispatched restores the default action and ends the
  // process (a way out when a plug-in call hangs). One platform at a time may catch signals.
  void CatchStopSignals();
  // Run from event dispatching for every caught signal and once when the deadline passes.
  void SetStopHandler(std::function<void()> handler) { stopHandler_ = std::move(handler); }
  // A tick-counter value at which the stop handler runs once.
  void SetStopDeadline(uint32_t tickMs) { deadline_ = tickMs; }
  // Status lines every 1000 ms of the tick counter, the first one 1000 ms from now.
  void StartStatusLines();
  void StopStatusLines() { statusLinesOn_ = false; }
  // One line "[p0] [p1] [p2] [p3] [p4] [p5]" in UTF-8, without the line end.
  std::string StatusLine() const;
  void PrintStatusLine();

  bool CaptureStarted() const { return captureStarted_; }
  int ErrorBoxCount() const { return errorBoxes_; }

  void ShowMessage(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  std::vector<std::string> ChooseOpenFiles(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
  void ShowProgress(const std::string& caption, int percent) override;
  void HideProgress() override {}
  void SetWaitCursor(bool) override {}
  void ProcessEvents() override;
  void WaitForEvents(uint32_t maxWaitMs) override;
  void StatusPanelChanged(StatusPanel panel, const std::string& text) override;
  void WindowCaptionChanged(const std::string&) override {}
  void ActionStatesChanged(bool captureRunning) override;
  void RepaintChart() override {}
  void ChartZoomApplied(int) override {}

 private:
  // Milliseconds until the next timed event (deadline, status line), capped at limitMs.
  uint32_t TimeoutUntilNextEvent(uint32_t limitMs) const;
  void DispatchSignals();
  void DispatchTimers();
  void WriteTerminalText(std::FILE* stream, const std::string& prefix, const std::string& cp1252);

  std::FILE* out_;
  std::FILE* err_;
  const Clock& clock_;
  bool catchingSignals_ = false;
  std::function<void()> stopHandler_;
  std::optional<uint32_t> deadline_;
  bool statusLinesOn_ = false;
  uint32_t nextStatusLine_ = 0;
  std::array<std::string, 6> panels_{};  // cp1252
  bool captureStarted_ = false;
  int errorBoxes_ = 0;
};

}  // namespace velnoris
