#include "common/stale_temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

namespace velnoris {
namespace {

constexpr std::size_t kRandomChars = 6;  // mkostemp's XXXXXX

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The writer's process id when entry is ".<name>.<pid>.<XXXXXX>" with a name of ours; the
// pid is decimal without a leading zero, as the writer prints it.
std::optional<pid_t> WriterOf(std::string_view entry) {
  if (entry.size() < 1 + kRandomChars || entry.front() != '.') return std::nullopt;
  const std::string_view random = entry.substr(entry.size() - kRandomChars);
  for (char c : random) {
    if (!IsAsciiAlnum(c)) return std::nullopt;
  }
  std::string_view rest = entry.substr(1, entry.size() - 1 - kRandomChars);  // "<name>.<pid>."
  if (rest.size() < 2 || rest.back() != '.') return std::nullopt;
  rest.remove_suffix(1);
  const std::size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view name = rest.substr(0, dot);
  const std::string_view digits = rest.substr(dot + 1);
  if (!EndsWith(name, ".ini") && !EndsWith(name, ".dat")) return std::nullopt;
  if (name.size() == 4) return std::nullopt;  // ".ini" alone names no file of ours
  if (digits.empty() || digits.size() > 9 || digits.front() == '0') return std::nullopt;
  pid_t pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Only a process that surely does not exist: EPERM means it exists under another user.
bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int RemoveStaleTempFiles(const std::string& folder) {
  const std::string path = folder.empty() ? "." : folder;
  const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> writer = WriterOf(entry->d_name);
    if (!writer || !ProcessIsGone(*writer)) continue;
    struct stat info {};
    if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode)) continue;
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace velnoris
