#pragma once
// Running the system's tools from the install tests: a command's output and exit status.
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace velnoris::test_support {

struct CommandOutput {
  int status = -1;   // the exit code; -1 when the command did not exit
  std::string text;  // stdout and stderr together
};

// `command` goes to the shell as it is: tests build it from their own paths only.
inline CommandOutput RunCommand(const std::string& command) {
  CommandOutput result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.text.append(buffer, n);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace velnoris::test_support
