#pragma once
// The helper process on the host's side: started with one end of a socket pair as its
// descriptor 3, ended and reaped by its owner. Nothing else of the host reaches it: every
// descriptor the host holds is close-on-exec, and the helper closes any other it inherits.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace velnoris::isolation {

class HelperProcess {
 public:
  // Starts `program` (a full path, never searched along PATH). Null with *why when it could
  // not be started.
  static std::unique_ptr<HelperProcess> Start(const std::string& program, std::string* why);
  ~HelperProcess();  // ends the process if it still runs and reaps it
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  int Socket() const { return socket_; }
  // Readable once the process has ended (a pidfd); -1 where the system has none.
  int ExitFd() const { return exitFd_; }
  pid_t Pid() const { return pid_; }

  struct End {
    bool known = false;   // false when the status could not be had (reaped elsewhere)
    int status = 0;       // the wait status
    bool killed = false;  // it did not end within the grace and was killed
  };
  // Closes the socket, gives the process graceMs to end by itself, kills it after that, reaps
  // it. Further calls return the same end.
  End Finish(uint32_t graceMs);

 private:
  HelperProcess(pid_t pid, int socket, int exitFd) : pid_(pid), socket_(socket), exitFd_(exitFd) {}
  bool WaitForExit(uint32_t ms);

  pid_t pid_;
  int socket_;
  int exitFd_;
  bool finished_ = false;
  End end_;
};

}  // namespace velnoris::isolation
