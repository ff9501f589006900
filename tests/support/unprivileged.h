#pragma once
// File permissions do not bind the superuser, so a test of what happens when a file cannot be
// read or a folder cannot be written runs its body in a child process that, when the tests run
// as root, first becomes the user and group "nobody". The body returns 0 when every check held,
// or the number of the first that failed; the child's exit code carries it back.
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace velnoris::test_support {

constexpr uid_t kNobody = 65534;

// The body's result, or -1 when the child could not drop its privileges or did not exit.
inline int RunWithoutPrivileges(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
         ::setresuid(kNobody, kNobody, kNobody) != 0)) {
      ::_exit(255);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  const int code = WEXITSTATUS(status);
  return code == 255 ? -1 : code;
}

}  // namespace velnoris::test_support
