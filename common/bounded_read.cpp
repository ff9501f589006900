#include "common/bounded_read.h"
#include "common/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace velnoris {

namespace {

// Reads at most limit + 1 bytes, so a file that grew past the bound since fstat is caught too.
BoundedReadOutcome ReadOpenFile(int fd, std::size_t maxBytes, std::string& text) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return BoundedReadOutcome::Unreadable;
  if (!S_ISREG(info.st_mode)) return BoundedReadOutcome::NotRegular;
  if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > maxBytes) {
    return BoundedReadOutcome::TooLarge;
  }
  text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return BoundedReadOutcome::Read;
    if (n < 0) {
      if (errno == EINTR) continue;
      return BoundedReadOutcome::Unreadable;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > maxBytes) return BoundedReadOutcome::TooLarge;
  }
}

}  // namespace

BoundedReadOutcome ReadBoundedFile(const std::string& path, std::size_t maxBytes,
                                   std::string& text) {
  text.clear();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return BoundedReadOutcome::Missing;
    // A socket cannot be opened at all; it is no file either.
    return errno == ENXIO ? BoundedReadOutcome::NotRegular : BoundedReadOutcome::Unreadable;
  }
  const BoundedReadOutcome outcome = ReadOpenFile(fd, maxBytes, text);
  ::close(fd);
  if (outcome != BoundedReadOutcome::Read) {
    text.clear();
    text.shrink_to_fit();
  }
  return outcome;
}

std::string BoundedReadRefusal(BoundedReadOutcome outcome, const std::string& path,
                               std::size_t maxBytes) {
  switch (outcome) {
    case BoundedReadOutcome::NotRegular:
      return "Le fichier " + PathForText(path) + " n'est pas un fichier ordinaire.";
    case BoundedReadOutcome::TooLarge:
      return "Le fichier " + PathForText(path) + " fait plus de " + std::to_string(maxBytes >> 20) + " Mio.";
    default:
      return {};
  }
}

}  // namespace velnoris
