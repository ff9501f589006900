#include "common/private_folder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velnoris {
namespace {

// Removes the entries of the open folder that belong to other users; false when one of them
// cannot be removed (a folder of theirs with something in it).
bool RemoveOthersEntries(int folder) {
  const int listing = ::dup(folder);
  if (listing < 0) return false;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return false;
  }
  bool ok = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid == ::geteuid()) continue;
    if (::unlinkat(folder, name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0) ok = false;
  }
  ::closedir(dir);
  return ok;
}

// The open folder made private; false when it is not this user's.
bool MakePrivate(int folder) {
  struct stat info {};
  if (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid()) return false;
  if ((info.st_mode & 07777) == 0700) return true;
  // Open to others until now: what they may have put in goes too.
  return ::fchmod(folder, 0700) == 0 && RemoveOthersEntries(folder);
}

}  // namespace

bool EnsurePrivateFolder(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // O_NOFOLLOW and O_DIRECTORY: a link or a file under the name is not entered.
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
      const bool ok = MakePrivate(folder);
      ::close(folder);
      return ok;
    }
    if (errno != ELOOP && errno != ENOTDIR) return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;  // gone meanwhile: try again
    if (info.st_uid != ::geteuid() || ::unlink(path.c_str()) != 0) return false;
  }
  return false;
}

}  // namespace velnoris
