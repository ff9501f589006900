#pragma once
// A scripted stand-in for the operating-system calls of the devices backend. It records every
// call as readable text ("open /dev/ttyS0", "TIOCMBIS DTR", "PPWCONTROL 0x0B"), answers
// TIOCMGET and PPRSTATUS from fields the test sets, keeps the line states the calls leave, and
// can make a device vanish (every call on it fails with EIO, opens fail with ENOENT).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugins/common/port_access/ioctl_layer.h"

namespace hwl::test {

class FakeIoctlLayer final : public IoctlLayer {
 public:
  int Open(const std::string& path, int flags) override;
  int Close(int fd) override;
  int Ioctl(int fd, unsigned long request, void* arg) override;
  int Flock(int fd, int operation) override;
  bool Exists(const std::string& path) override { return existing.count(path) != 0; }

  // Takes the calls recorded so far, leaving the record empty.
  std::vector<std::string> TakeCalls();
  bool IsOpen(const std::string& path) const;

  std::set<std::string> existing;   // device nodes that exist and open
  std::set<std::string> vanished;   // devices unplugged: calls on their descriptors answer EIO
  std::set<std::string> locked;     // devices another program holds: flock answers EWOULDBLOCK
  std::map<std::string, int> failIoctl;  // ioctl name -> errno it answers (every time)
  int modemLines = 0;               // what TIOCMGET reports
  unsigned char parallelStatus = 0; // what PPRSTATUS reports
  int lines = 0;                    // DTR/RTS left by TIOCMBIS/TIOCMBIC
  bool breakOn = false;             // left by TIOCSBRK/TIOCCBRK
  unsigned char parallelData = 0, parallelControl = 0;  // left by PPWDATA/PPWCONTROL

 private:
  std::map<int, std::string> open_;  // descriptor -> path
  std::vector<std::string> calls_;
  int nextFd_ = 10;
};

}  // namespace hwl::test
