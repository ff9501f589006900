/*
 * Answers open, close, flock and ioctl calls from memory and records them as text, so a test can
 * compare their exact order. Open ties a new descriptor to its path; the other calls look the path
 * up again to see how the device is scripted to behave. A descriptor that is not open gets -EBADF
 * and leaves no record. Failures are returned as negative errno values, not through errno.
 */
#include "fake_ioctl_layer.h"

#include <linux/ppdev.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>

namespace hwl::test {
namespace {

// DTR comes before RTS whatever the request, so expected texts have one spelling; other bits are
// not shown.
std::string LineNames(int bits) {
  std::string s;
  if (bits & TIOCM_DTR) s += "DTR";
  if (bits & TIOCM_RTS) s += s.empty() ? "RTS" : "|RTS";
  return s.empty() ? "none" : s;
}

std::string Hex(unsigned char v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(v));
  return buf;
}

std::string RequestName(unsigned long request) {
  switch (request) {
    case TIOCMGET: return "TIOCMGET";
    case TIOCMBIS: return "TIOCMBIS";
    case TIOCMBIC: return "TIOCMBIC";
    case TIOCMSET: return "TIOCMSET";
    case TIOCSBRK: return "TIOCSBRK";
    case TIOCCBRK: return "TIOCCBRK";
    case TIOCEXCL: return "TIOCEXCL";
    case PPEXCL: return "PPEXCL";
    case PPCLAIM: return "PPCLAIM";
    case PPRELEASE: return "PPRELEASE";
    case PPRSTATUS: return "PPRSTATUS";
    case PPWDATA: return "PPWDATA";
    case PPWCONTROL: return "PPWCONTROL";
    default: return "ioctl?";
  }
}

}  // namespace

int FakeIoctlLayer::Open(const std::string& path, int) {
  // Recorded before the check, so a failed open shows up in the list too.
  calls_.push_back("open " + path);
  if (existing.count(path) == 0 || vanished.count(path) != 0) return -ENOENT;
  // Numbers are not reused, so a descriptor kept after Close gets -EBADF instead of reaching
  // another device.
  int fd = nextFd_++;
  open_[fd] = path;
  return fd;
}

int FakeIoctlLayer::Close(int fd) {
  auto it = open_.find(fd);
  if (it == open_.end()) return -EBADF;
  calls_.push_back("close " + it->second);
  open_.erase(it);
  return 0;
}

int FakeIoctlLayer::Flock(int fd, int operation) {
  auto it = open_.find(fd);
  if (it == open_.end()) return -EBADF;
  calls_.push_back(operation == (LOCK_EX | LOCK_NB) ? "flock LOCK_EX|LOCK_NB" : "flock ?");
  return locked.count(it->second) != 0 ? -EWOULDBLOCK : 0;
}

int FakeIoctlLayer::Ioctl(int fd, unsigned long request, void* arg) {
  auto it = open_.find(fd);
  if (it == open_.end()) return -EBADF;
  const std::string name = RequestName(request);
  std::string text = name;
  if (request == TIOCMBIS || request == TIOCMBIC) text += " " + LineNames(*static_cast<int*>(arg));
  if (request == PPWDATA || request == PPWCONTROL)
    text += " " + Hex(*static_cast<unsigned char*>(arg));
  // The call is recorded first, then a vanished device wins over a scripted errno. Either failure
  // returns before the switch, so a failed call changes no line or register state.
  calls_.push_back(text);
  if (vanished.count(it->second) != 0) return -EIO;
  // Looked up by the bare request name, without the argument text: "TIOCMBIS", not "TIOCMBIS DTR".
  if (auto f = failIoctl.find(name); f != failIoctl.end()) return -f->second;
  switch (request) {
    case TIOCMGET: *static_cast<int*>(arg) = modemLines; break;
    case TIOCMBIS: lines |= *static_cast<int*>(arg); break;
    case TIOCMBIC: lines &= ~*static_cast<int*>(arg); break;
    case TIOCSBRK: breakOn = true; break;
    case TIOCCBRK: breakOn = false; break;
    case PPRSTATUS: *static_cast<unsigned char*>(arg) = parallelStatus; break;
    case PPWDATA: parallelData = *static_cast<unsigned char*>(arg); break;
    case PPWCONTROL: parallelControl = *static_cast<unsigned char*>(arg); break;
    default: break;
  }
  return 0;
}

std::vector<std::string> FakeIoctlLayer::TakeCalls() {
  std::vector<std::string> out;
  out.swap(calls_);
  return out;
}

bool FakeIoctlLayer::IsOpen(const std::string& path) const {
  for (const auto& [fd, p] : open_) {
    if (p == path) return true;
  }
  return false;
}

}  // namespace hwl::test
