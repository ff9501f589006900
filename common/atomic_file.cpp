#include "common/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "common/system_error_text.h"
#include "common/write_target.h"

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
    // After a short write, say 60 of 100 bytes, the next call gets the remaining 40.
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
    // The value is octal and follows the six characters of the label; strtoul skips the blank
    // between.
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

// Six letters or digits, as mkostemp would choose them.
std::string RandomSuffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto seed = static_cast<unsigned long>(::getpid()) ^ static_cast<unsigned long>(::clock());
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix.push_back(kLetters[b % (sizeof kLetters - 1)]);
  return suffix;
}

// A rename changes the folder, so the folder needs its own fsync for the new name to survive a
// power cut.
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

AtomicFileWriter::AtomicFileWriter(std::string path, Temporary temporary)
    : path_(std::move(path)), temporary_(temporary) {}

AtomicFileWriter::~AtomicFileWriter() {
  CloseFile();
  if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
}

void AtomicFileWriter::CloseFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool AtomicFileWriter::Open() {
  if (fd_ >= 0 || committed_ || failed_) return false;
  std::string target;
  if (!ResolveWriteTarget(path_, target, refusal_) || !MayReplaceTarget(target, refusal_)) {
    if (refusal_.empty()) NoteError();
    failed_ = true;
    return false;
  }
  path_ = target;
  const std::size_t slash = path_.rfind('/');
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  const std::string folder = FolderOf(path_);
  if (temporary_ == Temporary::Unnamed) {
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    unnamed_ = fd_ >= 0;
  }
  // A file system without unnamed files: a named temporary, found again by a later start
  // when this process dies before the commit (see RemoveStaleTempFiles).
  if (fd_ < 0 && !OpenNamed(folder, name)) {
    failed_ = true;
    return false;
  }
  buffer_.reserve(kBufferSize);
  return true;
}

bool AtomicFileWriter::OpenNamed(const std::string& folder, const std::string& name) {
  // The writer's process id in the name tells a later start whether the file is a leftover.
  std::string pattern = folder + TempFilePrefix(name, ::getpid()) + "XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  fd_ = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd_ < 0 && errno == ENAMETOOLONG) {  // a name near the limit: the short form, as before
    pattern = folder + "." + name + ".XXXXXX";
    buf.assign(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd_ = ::mkostemp(buf.data(), O_CLOEXEC);
  }
  if (fd_ < 0) {
    NoteError();
    return false;
  }
  tempPath_.assign(buf.data());
  return true;
}

bool AtomicFileWriter::LinkUnnamed(const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  // No /proc: the descriptor itself (allowed to privileged processes only).
  return ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

bool AtomicFileWriter::NameTemporary() {
  if (!unnamed_) return true;
  const std::size_t slash = path_.rfind('/');
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  std::string prefix = FolderOf(path_) + TempFilePrefix(name, ::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + RandomSuffix();
    if (LinkUnnamed(candidate)) {
      tempPath_ = candidate;
      unnamed_ = false;
      return true;
    }
    if (errno == ENAMETOOLONG && prefix != FolderOf(path_) + "." + name + ".") {
      prefix = FolderOf(path_) + "." + name + ".";
      continue;
    }
    if (errno != EEXIST) return false;
  }
  return false;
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

// The file stays open: an unnamed temporary exists only through its descriptor.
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
  prepared_ = ok;
  return ok;
}

bool AtomicFileWriter::Commit() {
  if (committed_) return true;
  // What stands at the target may have changed while the content was written.
  bool ok = Prepare();
  if (ok && !MayReplaceTarget(path_, refusal_)) {
    if (refusal_.empty()) NoteError();
    ok = false;
  }
  if (ok && !NameTemporary()) {
    NoteError();
    ok = false;
  }
  if (ok && ::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    NoteError();
    ok = false;
  }
  if (ok) {
    CloseFile();
  } else {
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
  int rc = 0;
  if (unnamed_) {
    // Linking in fails on an existing name: nothing is ever replaced.
    rc = LinkUnnamed(path_) ? 0 : -1;
  } else {
    rc = ::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without the flag: a hard link fails on an existing name just the same.
      rc = ::link(tempPath_.c_str(), path_.c_str());
      if (rc == 0) ::unlink(tempPath_.c_str());
    }
  }
  if (rc != 0) {
    if (errno == EEXIST) return CommitResult::TargetExists;
    NoteError();
    Abandon();
    return CommitResult::Failed;
  }
  CloseFile();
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
  CloseFile();  // an unnamed temporary goes with its descriptor
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

std::string TempFilePrefix(const std::string& name, long pid) {
  // The dot after the number keeps process 42 from matching files of process 4242.
  return "." + name + "." + std::to_string(pid) + ".";
}

std::string AtomicFileWriter::Reason() const {
  if (!refusal_.empty()) return refusal_;
  return WithSystemReason("", errorNumber_);
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* reason) {
  AtomicFileWriter writer(path);
  const bool ok = writer.Open() && writer.Write(content) && writer.Commit();
  if (reason != nullptr) *reason = ok ? std::string() : writer.Reason();
  return ok;
}

}  // namespace velnoris
