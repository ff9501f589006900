/*
 * Carries the backend's requests to the kernel and folds errno into the return value, so a caller
 * tests one number; the exclusive serial open uses that interface alone and works with any
 * implementation.
 */
#include "plugins/common/port_access/ioctl_layer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace hwl {
namespace {

int Result(int r) { return r < 0 ? -errno : r; }

class SystemLayer final : public IoctlLayer {
 public:
  int Open(const std::string& path, int flags) override {
    return Result(::open(path.c_str(), flags | O_CLOEXEC));
  }
  // Not retried on EINTR: Linux has freed the descriptor by then, and a second close could hit a
  // reused number.
  int Close(int fd) override { return Result(::close(fd)); }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    int r;
    do {
      r = ::ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return Result(r);
  }
  int Flock(int fd, int operation) override { return Result(::flock(fd, operation)); }
  bool Exists(const std::string& path) override { return ::access(path.c_str(), F_OK) == 0; }
};

}  // namespace

IoctlLayer& SystemIoctlLayer() {
  static SystemLayer layer;
  return layer;
}

int OpenSerialExclusive(IoctlLayer& os, const std::string& path) {
  int fd = os.Open(path, O_RDWR | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fd;
  // Locked first, so a refusal here leaves the tty's exclusive flag untouched.
  int r = os.Flock(fd, LOCK_EX | LOCK_NB);
  if (r >= 0) r = os.Ioctl(fd, TIOCEXCL, nullptr);
  if (r < 0) {
    os.Close(fd);
    return r == -EWOULDBLOCK ? -EBUSY : r;
  }
  return fd;
}

}  // namespace hwl
