#include "common/append_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/paths.h"

namespace velnoris {

AppendFileWriter::~AppendFileWriter() { Close(); }

AppendFileWriter::CreateResult AppendFileWriter::Create(const std::string& path) {
  Close();
  path_ = path;
  failure_.clear();
  buffer_.clear();
  size_ = 0;
  // O_EXCL: never an existing file, nor a link planted under the name.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (fd_ >= 0) return CreateResult::Created;
  if (errno == EEXIST) return CreateResult::Exists;
  Fail("Impossible de cr\xE9" "er le fichier ", errno);
  return CreateResult::Failed;
}

bool AppendFileWriter::Flush() {
  if (fd_ < 0) return false;
  const char* data = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      // A piece written half way would end the file inside a line. Should the cut fail too,
      // the half line stays last, where the reader skips it as malformed.
      if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) buffer_.clear();
      buffer_.clear();
      Fail("Impossible d'\xE9" "crire dans le fichier ", error);
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  size_ += buffer_.size();
  buffer_.clear();
  // A file whose folder was removed (or that was deleted) takes every write and keeps none.
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && info.st_nlink == 0) {
    failure_ = "Impossible d'\xE9" "crire dans le fichier " + PathForText(path_) +
               " : le fichier ou son dossier a \xE9t\xE9 supprim\xE9";
    return false;
  }
  return true;
}

bool AppendFileWriter::Sync() {
  if (!Flush()) return false;
  if (::fdatasync(fd_) == 0) return true;
  Fail("Impossible d'\xE9" "crire dans le fichier ", errno);
  return false;
}

void AppendFileWriter::Close(bool removeFile) {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (removeFile) ::unlink(path_.c_str());
  buffer_.clear();
}

void AppendFileWriter::Fail(const char* what, int error) {
  failure_ = what + PathForText(path_) + " : " + SystemReasonText(error);
}

std::string SystemReasonText(int error) {
  switch (error) {
    case ENOSPC: return "plus de place sur le disque";
    case EDQUOT: return "quota d\xE9pass\xE9";
    case ENOENT: return "dossier introuvable";
    case ENOTDIR: return "un \xE9l\xE9ment du chemin n'est pas un dossier";
    case EACCES:
    case EPERM: return "acc\xE8s refus\xE9";
    case EROFS: return "syst\xE8me de fichiers en lecture seule";
    case EIO: return "erreur d'entr\xE9" "e-sortie";
    case EFBIG: return "fichier trop grand";
    case ENAMETOOLONG: return "nom trop long";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    default: return "erreur syst\xE8me " + std::to_string(error);
  }
}

}  // namespace velnoris
