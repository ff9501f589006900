/*
 * Carries SIGTERM, SIGINT and SIGHUP into Qt's event loop: the handler writes one byte to a pipe,
 * a notifier wakes on it, and OnReadable emits stopRequested outside the signal handler.
 */
#include "ui/main/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace velnoris {
namespace {

int gPipe[2] = {-1, -1};
struct sigaction gPrevious[3] {};
constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnSignal(int signo) {
  // The interrupted code may be about to read errno, which write can change.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  // One instance at a time owns the pipe; a second one stays without a notifier.
  if (gPipe[0] >= 0 || ::pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &gPrevious[i]);
  notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &StopSignals::OnReadable);
}

StopSignals::~StopSignals() {
  if (!notifier_) return;
  notifier_.reset();
  // Restored before the pipe closes, so OnSignal cannot write to a closed descriptor.
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
  ::close(gPipe[0]);
  ::close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
}

void StopSignals::OnReadable() {
  unsigned char bytes[16];
  // Empties the pipe, so signals that pile up give one request.
  while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
  }
  emit stopRequested();
}

}  // namespace velnoris
