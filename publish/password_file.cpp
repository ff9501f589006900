/*
 * Reads the broker password from the first line of a file, after checking what kind of file it is,
 * who may access it and its size. The file is opened first and the checks use the open descriptor,
 * so they apply to the very file that is then read. Each failure leaves the password empty and a
 * French sentence in `problem`.
 */
#include "publish/password_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/paths.h"
#include "common/system_error_text.h"

namespace velnoris::publish {
namespace {

// Closes the descriptor on every return path below; a copy would close the same number twice.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::string Named(const std::string& path) { return "Le fichier de mot de passe \"" + PathForText(path) + "\""; }

}  // namespace

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& problem) {
  password.clear();
  if (path.empty()) {
    problem = "Aucun fichier de mot de passe n'est indiqu\xE9 pour l'identifiant du broker.";
    return false;
  }
  // Non-blocking: a FIFO at that path must not hold the publisher up.
  const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.Get() < 0) {
    problem = WithSystemReason("Impossible de lire le fichier de mot de passe \"" +
                                   PathForText(path) + "\"", errno);
    return false;
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = Named(path) + " n'est pas un fichier ordinaire.";
    return false;
  }
  // One bit for the group or others is enough to refuse: 0600 passes, 0640 does not.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    problem = Named(path) +
              " est accessible \xE0 d'autres utilisateurs ; il doit n'\xEAtre lisible que par "
              "son propri\xE9taire (chmod 600).";
    return false;
  }
  if (static_cast<size_t>(info.st_size) > kMaxPasswordFileBytes) {
    problem = Named(path) + " est trop grand pour \xEAtre un fichier de mot de passe.";
    return false;
  }
  std::string text(kMaxPasswordFileBytes + 1, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(file.Get(), text.data() + got, text.size() - got);
    // A signal interrupted the read before any byte came: ask again for the same range.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = WithSystemReason("Impossible de lire le fichier de mot de passe \"" +
                                     PathForText(path) + "\"", errno);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  // Without a line end this is npos and substr keeps the whole text; "abc\r\n" gives "abc".
  const size_t end = text.find_first_of("\r\n");
  password = text.substr(0, end);
  if (password.empty()) {
    problem = Named(path) + " ne contient pas de mot de passe sur sa premi\xE8re ligne.";
    return false;
  }
  return true;
}

}  // namespace velnoris::publish
