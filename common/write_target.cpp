#include "common/write_target.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "common/paths.h"

namespace velnoris {
namespace {

// As the kernel's own limit on links in one path.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The kernel's rule for links in folders everyone may write to and only owners may delete from:
// such a link is followed only by its owner, or when the folder's owner owns it too. Applied
// whatever /proc/sys/fs/protected_symlinks says, so a write never depends on that setting.
bool MayFollow(const std::string& link, const struct stat& linkInfo) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid;
}

// Where the link at `link` points, relative to the link's own folder.
bool ReadLink(const std::string& link, std::string& next) {
  std::vector<char> buffer(PATH_MAX);
  const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) >= buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  next.assign(buffer.data(), static_cast<std::size_t>(n));
  if (!next.empty() && next[0] != '/' && link.find('/') != std::string::npos) next = FolderOf(link) + next;
  return true;
}

// Names the entry in a refusal only when it is not the path the caller's message names.
std::string Subject(const std::string& what, const std::string& entry, const std::string& path) {
  return entry == path ? what : what + " " + PathForText(entry);
}

}  // namespace

bool ResolveWriteTarget(const std::string& path, std::string& target, std::string& refusal) {
  refusal.clear();
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) return false;
      target = current;  // a new file, or the missing file a link names: open() would create it
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      target = current;
      return true;
    }
    if (!MayFollow(current, info)) {
      refusal = " : " + Subject("le lien symbolique", current, path) +
                " appartient \xE0 un autre utilisateur dans un dossier partag\xE9 ; il n'est pas suivi.";
      return false;
    }
    std::string next;
    if (!ReadLink(current, next)) return false;
    current = std::move(next);
  }
  errno = ELOOP;
  return false;
}

bool MayReplaceTarget(const std::string& target, std::string& refusal) {
  refusal.clear();
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode)) {
    refusal = " : " + PathForText(target) + " n'est pas un fichier ordinaire.";
    return false;
  }
  // No write bit for anyone binds the superuser as well; the access check covers this user's
  // own rights (another user's file in a folder this user may write to).
  const bool readOnly = (info.st_mode & 0222) == 0 ||
                        (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES);
  if (readOnly) {
    refusal = " : le fichier " + PathForText(target) + " est en lecture seule.";
    return false;
  }
  return true;
}

}  // namespace velnoris
