/*
 * Starts a helper program on one end of a socket pair and later collects its exit status. Start
 * keeps the other end, the process id and, where the system offers one, a descriptor that signals
 * the exit. Finish closes the socket first, waits through WaitForExit for the grace period, then
 * kills a helper that is still running. The first Finish settles the result; later calls, the
 * destructor's included, do no more work.
 */
#include "host/helper_link/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/helper_link/isolation_protocol.h"
#include "host/helper_link/monotonic_clock.h"

extern char** environ;

namespace velnoris::isolation {
namespace {

// The descriptor becomes readable when the process ends; with -1, WaitForExit falls back to short
// sleeps.
int OpenExitFd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = syscall(SYS_pidfd_open, pid, 0);  // close-on-exec by definition
  return fd < 0 ? -1 : static_cast<int>(fd);
#else
  (void)pid;
  return -1;
#endif
}

// Spawn attributes: no blocked signal and no ignored one carried over from the host.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup(int childSocket) {
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 loses close-on-exec, so it alone of the pair survives into the helper.
    posix_spawn_file_actions_adddup2(&actions, childSocket, kHelperSocketFd);
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    // The actions of SIGKILL and SIGSTOP cannot be changed, so they are left out of the set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags the mask and default set stored above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

// On failure returns null, with the reason in *why if why is given; descriptors opened so far are
// closed on each failing path.
std::unique_ptr<HelperProcess> HelperProcess::Start(const std::string& program, std::string* why) {
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return nullptr;
  };
  if (program.empty() || access(program.c_str(), X_OK) != 0)
    return fail("plug-in helper not found or not executable: " + program);

  int ends[2];
  // SOCK_SEQPACKET keeps message boundaries. Close-on-exec keeps both ends out of other programs
  // the host starts, where a stray copy would hide the closing of the socket.
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
    return fail(std::string("socketpair: ") + std::strerror(errno));
  int child = ends[1];
  if (child == kHelperSocketFd) {
    // dup2 onto itself would leave close-on-exec set: move it out of the way first.
    child = fcntl(ends[1], F_DUPFD_CLOEXEC, kHelperSocketFd + 1);
    close(ends[1]);
    if (child < 0) {
      close(ends[0]);
      return fail(std::string("fcntl: ") + std::strerror(errno));
    }
  }

  pid_t pid = 0;
  std::string socketArg = std::to_string(kHelperSocketFd);
  char* argv[] = {const_cast<char*>(program.c_str()), socketArg.data(), nullptr};
  int spawned;
  {
    SpawnSetup setup(child);
    spawned = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv, environ);
  }
  // The host must drop its copy of the helper's end, or it would not see the connection close when
  // the helper exits.
  close(child);
  // posix_spawn returns the error number itself, so the text comes from spawned and not from
  // errno.
  if (spawned != 0) {
    close(ends[0]);
    return fail("posix_spawn " + program + ": " + std::strerror(spawned));
  }
  return std::unique_ptr<HelperProcess>(new HelperProcess(pid, ends[0], OpenExitFd(pid)));
}

// No grace: a helper that has not already ended is killed at once.
HelperProcess::~HelperProcess() { Finish(0); }

// True means there is nothing left to wait for, false that the time ran out. Even with ms at 0 the
// status is checked once.
bool HelperProcess::WaitForExit(uint32_t ms) {
  const uint64_t deadline = MonotonicMs() + ms;
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      end_.known = true;
      end_.status = status;
      return true;
    }
    if (got < 0 && errno != EINTR) return true;  // reaped elsewhere: the status is unknown
    const uint64_t now = MonotonicMs();
    if (now >= deadline) return false;
    if (exitFd_ >= 0) {
      pollfd ended{exitFd_, POLLIN, 0};
      // Only the remaining time is waited. An early wake-up or an interruption just leads back to
      // waitpid, which decides.
      poll(&ended, 1, static_cast<int>(deadline - now));
    } else {
      timespec step{0, 200000};  // 0.2 ms
      nanosleep(&step, nullptr);
    }
  }
}

HelperProcess::End HelperProcess::Finish(uint32_t graceMs) {
  if (finished_) return end_;
  finished_ = true;
  close(socket_);  // a helper waiting for a request sees the end and leaves
  socket_ = -1;
  if (!WaitForExit(graceMs)) {
    kill(pid_, SIGKILL);
    end_.killed = true;
    int status = 0;
    pid_t got;
    // Blocks without a deadline, since SIGKILL cannot be caught or ignored; this also reaps the
    // process so that no zombie remains.
    do {
      got = waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    end_.known = got == pid_;
    end_.status = status;
  }
  if (exitFd_ >= 0) close(exitFd_);
  exitFd_ = -1;
  return end_;
}

}  // namespace velnoris::isolation
