#pragma once
// Reads a small text file whole, safely whatever stands at its path: only a regular file of at
// most maxBytes is read. The open never blocks (a FIFO has no writer to wait for) and nothing
// is read from a device, a folder or a file above the bound.
#include <cstddef>
#include <string>

namespace velnoris {

// The bound of settings, placement and configuration files.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{16} << 20;

enum class BoundedReadOutcome {
  Read,        // text holds the whole file
  Missing,     // nothing at that path (or a missing folder on the way)
  Unreadable,  // exists but cannot be opened or read (permissions, a read error)
  NotRegular,  // a folder, a FIFO, a device, a socket
  TooLarge,    // a regular file above maxBytes
};

// text is empty unless the outcome is Read.
BoundedReadOutcome ReadBoundedFile(const std::string& path, std::size_t maxBytes,
                                   std::string& text);

// The user's message for a refused file (NotRegular, TooLarge), cp1252; empty otherwise.
std::string BoundedReadRefusal(BoundedReadOutcome outcome, const std::string& path,
                               std::size_t maxBytes);

}  // namespace velnoris
