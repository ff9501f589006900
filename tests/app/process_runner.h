#pragma once
// Runs a program with arguments and an environment, collects what it writes on stdout and
// stderr, and gives its exit code. A test may act once stdout holds a given text (send a
// signal, for example) while the program runs.
//
// The program runs in a process group of its own, with everything it starts (the plug-in
// helper): past the request's deadline the whole group is killed and the result says so, so a
// program that never ends fails its test instead of hanging the suite; and a test process that
// dies takes its child with it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace velnoris::test_support {

struct ProcessResult {
  int exitCode = -1;   // -1 when it ended through a signal
  int signal = 0;
  bool timedOut = false;  // killed at the deadline
  std::string out, err;
};

struct ProcessRequest {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> setEnv;    // "NAME=value", added to (or replacing in) the environment
  std::vector<std::string> unsetEnv;  // names removed from the environment
  // Called once, with the child's pid, as soon as stdout contains `whenOutContains`.
  std::string whenOutContains;
  std::function<void(pid_t)> action;
  // Past this, the program and everything it started are killed.
  int deadlineMs = 30000;
};

inline std::vector<std::string> ChildEnvironment(const ProcessRequest& r) {
  std::vector<std::string> env;
  auto overridden = [&](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    for (const auto& u : r.unsetEnv) if (u == name) return true;
    for (const auto& s : r.setEnv) if (s.substr(0, s.find('=')) == name) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!overridden(*e)) env.emplace_back(*e);
  }
  for (const auto& s : r.setEnv) env.push_back(s);
  return env;
}

inline long long MonotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Between fork and exec only async-signal-safe calls: the test process has threads.
inline pid_t SpawnInOwnGroup(const std::string& program, char* const* argv, char* const* envp,
                             int outFd, int errFd) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the test died before the line above
  ::dup2(outFd, 1);
  ::dup2(errFd, 2);
  ::execve(program.c_str(), argv, envp);
  ::_exit(127);
}

inline ProcessResult RunProcess(const ProcessRequest& r) {
  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> argStore{r.program};
  argStore.insert(argStore.end(), r.args.begin(), r.args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = ChildEnvironment(r);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = SpawnInOwnGroup(r.program, argv.data(), envp.data(), outPipe[1], errPipe[1]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (pid < 0) throw std::runtime_error("fork failed for " + r.program);
  ::setpgid(pid, pid);  // also from this side, so the group exists before any kill below

  ProcessResult result;
  bool acted = r.whenOutContains.empty() || !r.action;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  const long long deadline = MonotonicMs() + r.deadlineMs;
  while (open > 0) {
    const long long left = deadline - MonotonicMs();
    if (left <= 0) {
      result.timedOut = true;
      ::kill(-pid, SIGKILL);
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
    }
    if (!acted && result.out.find(r.whenOutContains) != std::string::npos) {
      acted = true;
      r.action(pid);
    }
  }
  for (auto& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Whatever the program left running (a helper that outlived it) goes with it.
  ::kill(-pid, SIGKILL);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace velnoris::test_support
