#include "app/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include "common/cp1252.h"

namespace velnoris {

namespace {

constexpr uint32_t kStatusLinePeriodMs = 1000;
constexpr int kSignalsThatForceTheEnd = 3;

// The signal handler has no context argument: the self-pipe and the count of signals not yet
// dispatched are the process-wide state it shares with the one platform that catches signals.
int gSignalPipe[2] = {-1, -1};
std::atomic<int> gSignalsPending{0};
struct sigaction gPreviousInt {};
struct sigaction gPreviousTerm {};
struct sigaction gPreviousHup {};
struct sigaction gPreviousPipe {};

extern "C" void OnStopSignal(int signo) {
  const int savedErrno = errno;
  if (gSignalsPending.fetch_add(1) + 1 >= kSignalsThatForceTheEnd) {
    // The program does not get to dispatch them (a plug-in call hangs?): end as the user asks.
    ::signal(signo, SIG_DFL);
    ::raise(signo);
  }
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
  errno = savedErrno;
}

// Message-box texts use CR LF or CR between lines; the terminal wants LF.
std::string TerminalLines(const std::string& cp1252) {
  std::string lines;
  lines.reserve(cp1252.size());
  for (std::size_t i = 0; i < cp1252.size(); ++i) {
    if (cp1252[i] == '\r') {
      lines += '\n';
      if (i + 1 < cp1252.size() && cp1252[i + 1] == '\n') ++i;
    } else {
      lines += cp1252[i];
    }
  }
  return Cp1252ToUtf8(lines);
}

int32_t SignedDifference(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

void SleepMs(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace

TerminalPlatform::TerminalPlatform(std::FILE* out, std::FILE* err, const Clock& clock)
    : out_(out), err_(err), clock_(clock) {}

TerminalPlatform::~TerminalPlatform() {
  if (!catchingSignals_) return;
  ::sigaction(SIGINT, &gPreviousInt, nullptr);
  ::sigaction(SIGTERM, &gPreviousTerm, nullptr);
  ::sigaction(SIGHUP, &gPreviousHup, nullptr);
  ::sigaction(SIGPIPE, &gPreviousPipe, nullptr);
  ::close(gSignalPipe[0]);
  ::close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
  gSignalsPending.store(0);
}

void TerminalPlatform::CatchStopSignals() {
  if (catchingSignals_ || gSignalPipe[0] >= 0) return;
  if (::pipe2(gSignalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    WriteTerminalText(err_, "", "Impossible d'intercepter SIGINT, SIGTERM et SIGHUP.");
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // system calls of plug-ins are not cut short
  ::sigaction(SIGINT, &action, &gPreviousInt);
  ::sigaction(SIGTERM, &action, &gPreviousTerm);
  // A closed terminal or a dropped remote session ends the capture as SIGTERM does.
  ::sigaction(SIGHUP, &action, &gPreviousHup);
  // A reader of the status lines that goes away (a closed pipe) must not end the capture before
  // it has written its open record window and the settings: the write fails with EPIPE instead.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &gPreviousPipe);
  catchingSignals_ = true;
}

void TerminalPlatform::StartStatusLines() {
  statusLinesOn_ = true;
  nextStatusLine_ = clock_.TickMs() + kStatusLinePeriodMs;
}

std::string TerminalPlatform::StatusLine() const {
  std::string line;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (i > 0) line += ' ';
    line += '[';
    line += Cp1252ToUtf8(panels_[i]);
    line += ']';
  }
  return line;
}

void TerminalPlatform::PrintStatusLine() {
  std::fprintf(out_, "%s\n", StatusLine().c_str());
  std::fflush(out_);
}

void TerminalPlatform::WriteTerminalText(std::FILE* stream, const std::string& prefix,
                                         const std::string& cp1252) {
  std::fprintf(stream, "%s%s\n", prefix.c_str(), TerminalLines(cp1252).c_str());
  std::fflush(stream);
}

void TerminalPlatform::ShowMessage(const std::string& text) { WriteTerminalText(err_, "", text); }

void TerminalPlatform::ShowErrorBox(const std::string& text) {
  ++errorBoxes_;
  WriteTerminalText(err_, "Erreur : ", text);
}

Answer TerminalPlatform::AskYesNoCancel(const std::string& text) {
  // Nobody can answer: No is the answer that neither writes nor keeps the program waiting.
  WriteTerminalText(err_, "", text + " -> Non");
  return Answer::No;
}

std::vector<std::string> TerminalPlatform::ChooseOpenFiles(const FileDialogRequest&) { return {}; }

std::optional<std::string> TerminalPlatform::ChooseSaveFile(const FileDialogRequest&) {
  return std::nullopt;
}

void TerminalPlatform::ShowProgress(const std::string&, int) {}

void TerminalPlatform::StatusPanelChanged(StatusPanel which, const std::string& text) {
  const int panel = static_cast<int>(which);
  if (panel >= 0 && panel < static_cast<int>(panels_.size())) {
    panels_[static_cast<std::size_t>(panel)] = text;
  }
}

void TerminalPlatform::ActionStatesChanged(bool captureRunning) {
  if (captureRunning) captureStarted_ = true;
}

uint32_t TerminalPlatform::TimeoutUntilNextEvent(uint32_t limitMs) const {
  const uint32_t now = clock_.TickMs();
  int64_t timeout = limitMs;
  if (deadline_) timeout = std::min<int64_t>(timeout, std::max(0, SignedDifference(*deadline_, now)));
  if (statusLinesOn_) {
    timeout = std::min<int64_t>(timeout, std::max(0, SignedDifference(nextStatusLine_, now)));
  }
  return static_cast<uint32_t>(std::min<int64_t>(timeout, INT_MAX));
}

void TerminalPlatform::DispatchSignals() {
  if (!catchingSignals_) return;
  unsigned char bytes[16];
  for (;;) {
    const ssize_t n = ::read(gSignalPipe[0], bytes, sizeof bytes);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      gSignalsPending.fetch_sub(1);
      if (stopHandler_) stopHandler_();
    }
  }
}

void TerminalPlatform::DispatchTimers() {
  const uint32_t now = clock_.TickMs();
  if (statusLinesOn_ && SignedDifference(now, nextStatusLine_) >= 0) {
    PrintStatusLine();
    nextStatusLine_ += kStatusLinePeriodMs;
    // After a long stall (a slow plug-in call) the cadence restarts instead of catching up.
    if (SignedDifference(now, nextStatusLine_) >= 0) nextStatusLine_ = now + kStatusLinePeriodMs;
  }
  if (deadline_ && SignedDifference(now, *deadline_) >= 0) {
    deadline_.reset();
    if (stopHandler_) stopHandler_();
  }
}

void TerminalPlatform::ProcessEvents() {
  DispatchSignals();
  DispatchTimers();
}

void TerminalPlatform::WaitForEvents(uint32_t maxWaitMs) {
  const uint32_t timeout = TimeoutUntilNextEvent(maxWaitMs);
  if (catchingSignals_) {
    pollfd wake{gSignalPipe[0], POLLIN, 0};
    ::poll(&wake, 1, static_cast<int>(timeout));  // EINTR: a signal came, dispatched below
  } else {
    SleepMs(timeout);
  }
  ProcessEvents();
}

}  // namespace velnoris
