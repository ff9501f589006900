#pragma once
// Runs a program with arguments and an environment, collects what it writes on stdout and
// stderr, and gives its exit code. A test may act once stdout holds a given text (send a
// signal, for example) while the program runs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

inline ProcessResult RunProcess(const ProcessRequest& r) {
  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

  std::vector<std::string> argStore{r.program};
  argStore.insert(argStore.end(), r.args.begin(), r.args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = ChildEnvironment(r);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, r.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (rc != 0) throw std::runtime_error("posix_spawn failed for " + r.program);

  ProcessResult result;
  bool acted = r.whenOutContains.empty() || !r.action;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) continue;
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
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace velnoris::test_support
