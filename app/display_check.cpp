/*
 * Tests whether a window could open by connecting to the display server's Unix socket and closing
 * the connection at once. DisplayReachable tries the Wayland socket first, then falls back to the
 * X display, so a stale WAYLAND_DISPLAY does not hide a working DISPLAY. The environment is read
 * afresh at each call and nothing is kept.
 */
#include "app/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace velnoris {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool CanConnect(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  // The zeroed address supplies the leading null of an abstract name and the null after a path;
  // this test keeps room for them.
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // An abstract name is made of every byte the length covers, so passing sizeof address would add
  // the trailing zeros to the name and miss the socket.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return ok;
}

// The display number of a local X display (":0", ":1.0", "unix:2"), or empty.
std::string LocalDisplayNumber(const std::string& display) {
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return {};
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return {};
  std::string number = display.substr(colon + 1);
  const auto dot = number.find('.');
  // The screen part is dropped: "unix:1.0" gives "1", hence the socket X1.
  if (dot != std::string::npos) number.resize(dot);
  return number;
}

}  // namespace

std::string DisplayName() {
  const std::string wayland = Env("WAYLAND_DISPLAY");
  return !wayland.empty() ? wayland : Env("DISPLAY");
}

bool DisplayReachable() {
  const std::string wayland = Env("WAYLAND_DISPLAY");
  if (!wayland.empty()) {
    const std::string path = wayland.front() == '/' ? wayland : Env("XDG_RUNTIME_DIR") + "/" + wayland;
    if (CanConnect(path, false)) return true;
  }
  const std::string display = Env("DISPLAY");
  if (display.empty()) return false;
  const std::string number = LocalDisplayNumber(display);
  if (number.empty()) return true;  // a remote display: the toolkit will tell
  const std::string socket = "/tmp/.X11-unix/X" + number;
  return CanConnect(socket, true) || CanConnect(socket, false);
}

}  // namespace velnoris
