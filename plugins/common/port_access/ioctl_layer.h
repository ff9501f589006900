#pragma once
// The operating-system calls of the devices backend, behind a seam so that tests can replace
// them with a scripted fake. Every call returns >= 0 on success and -errno on failure.
#include <string>

namespace hwl {

class IoctlLayer {
 public:
  virtual ~IoctlLayer() = default;
  virtual int Open(const std::string& path, int flags) = 0;  // the new descriptor
  virtual int Close(int fd) = 0;
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;  // arg borrowed for the call
  virtual int Flock(int fd, int operation) = 0;
  virtual bool Exists(const std::string& path) = 0;
};

// The real calls (open, close, ioctl, flock, access). Lives for the whole process.
IoctlLayer& SystemIoctlLayer();

// Opens a tty for register access or for holding: read/write, non-blocking, never as the
// controlling terminal, never created, and exclusive both ways: TIOCEXCL keeps other programs
// from opening it, and the flock keeps another Velnoris (even one run as root, which TIOCEXCL
// does not stop) from taking it. The descriptor, or -errno.
int OpenSerialExclusive(IoctlLayer& os, const std::string& path);

}  // namespace hwl
