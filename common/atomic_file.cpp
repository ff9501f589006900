#include "common/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace velnoris {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// Writes all of data, going on after short writes and signals.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The process umask, read without changing it (umask(2) would, for every thread).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

// The file a link points to: replacing the link itself would cut it.
std::string ResolveLink(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename has happened whatever this says
  ::close(fd);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)) {}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
}

bool AtomicFileWriter::Open() {
  if (fd_ >= 0 || committed_ || failed_) return false;
  path_ = ResolveLink(path_);
  const std::size_t slash = path_.rfind('/');
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // The writer's process id in the name tells a later start whether the file is a leftover.
  std::string pattern = FolderOf(path_) + TempFilePrefix(name, ::getpid()) + "XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  fd_ = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd_ < 0 && errno == ENAMETOOLONG) {  // a name near the limit: the short form, as before
    pattern = FolderOf(path_) + "." + name + ".XXXXXX";
    buf.assign(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd_ = ::mkostemp(buf.data(), O_CLOEXEC);
  }
  if (fd_ < 0) {
    NoteError();
    failed_ = true;
    return false;
  }
  tempPath_.assign(buf.data());
  buffer_.reserve(kBufferSize);
  return true;
}

bool AtomicFileWriter::FlushBuffer() {
  if (failed_ || fd_ < 0) return false;
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) {
    NoteError();
    failed_ = true;
  }
  buffer_.clear();
  return !failed_;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  if (failed_ || fd_ < 0) {
    failed_ = true;
    return false;
  }
  if (buffer_.size() + bytes.size() > kBufferSize) {
    if (!FlushBuffer()) return false;
    if (bytes.size() >= kBufferSize) {
      if (!WriteAll(fd_, bytes.data(), bytes.size())) {
        NoteError();
        failed_ = true;
      }
      return !failed_;
    }
  }
  buffer_.append(bytes);
  return true;
}

bool AtomicFileWriter::Prepare() {
  if (prepared_) return true;
  bool ok = fd_ >= 0 && FlushBuffer();
  if (ok && ::fsync(fd_) != 0) {
    NoteError();
    ok = false;
  }
  if (ok) {
    struct stat st {};
    const mode_t mode = stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    ok = ::fchmod(fd_, mode) == 0;
    if (!ok) NoteError();
  }
  if (fd_ >= 0) {
    if (::close(fd_) != 0) {
      NoteError();
      ok = false;
    }
    fd_ = -1;
  }
  prepared_ = ok;
  return ok;
}

bool AtomicFileWriter::Commit() {
  if (committed_) return true;
  bool ok = Prepare();
  if (ok && ::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    NoteError();
    ok = false;
  }
  if (!ok) {
    Abandon();
    return false;
  }
  committed_ = true;
  tempPath_.clear();
  SyncFolder(FolderOf(path_));
  return true;
}

AtomicFileWriter::CommitResult AtomicFileWriter::CommitWithoutReplacing() {
  if (committed_) return CommitResult::Done;
  if (!Prepare()) {
    Abandon();
    return CommitResult::Failed;
  }
  int rc = ::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the flag: a hard link fails on an existing name just the same.
    rc = ::link(tempPath_.c_str(), path_.c_str());
    if (rc == 0) ::unlink(tempPath_.c_str());
  }
  if (rc != 0) {
    if (errno == EEXIST) return CommitResult::TargetExists;
    NoteError();
    Abandon();
    return CommitResult::Failed;
  }
  committed_ = true;
  tempPath_.clear();
  SyncFolder(FolderOf(path_));
  return CommitResult::Done;
}

void AtomicFileWriter::NoteError() {
  if (errorNumber_ == 0) errorNumber_ = errno;
}

void AtomicFileWriter::Abandon() {
  failed_ = true;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

std::string TempFilePrefix(const std::string& name, long pid) {
  return "." + name + "." + std::to_string(pid) + ".";
}

bool WriteFileAtomically(const std::string& path, std::string_view content, int* errorNumber) {
  AtomicFileWriter writer(path);
  const bool ok = writer.Open() && writer.Write(content) && writer.Commit();
  if (errorNumber != nullptr) *errorNumber = ok ? 0 : writer.ErrorNumber();
  return ok;
}

}  // namespace velnoris
