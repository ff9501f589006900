#pragma once
// A file system of its own for a test of writes that fail as they do on a user's machine: a
// small tmpfs mounted on a fresh folder, either filled to the last byte (a file can still be
// created there, but no byte written: ENOSPC) or mounted read-only (EROFS). The tests run as
// root, which may mount; the mount goes with the object.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace velnoris::test_support {

class SmallFileSystem {
 public:
  enum class Kind { Full, ReadOnly };

  explicit SmallFileSystem(Kind kind) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velnoris_fs_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    const unsigned long flags = MS_NOSUID | MS_NODEV | (kind == Kind::ReadOnly ? MS_RDONLY : 0);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", flags, "size=64k,mode=0777") != 0) {
      error_ = std::strerror(errno);
      return;
    }
    mounted_ = true;
    if (kind == Kind::Full) Fill();
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (!folder_.empty()) ::rmdir(folder_.c_str());
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }  // why it could not be mounted
  // Ends with "/".
  std::string Path() const { return folder_ + "/"; }
  // The entries in the folder other than the filler, by name.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) {
      if (e.path().filename() != kFiller) names.push_back(e.path().filename().string());
    }
    return names;
  }

 private:
  static constexpr const char* kFiller = "filler";

  void Fill() {
    const int fd = ::open((folder_ + "/" + kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'x');
    // 64 KiB fill in a few dozen writes; the cap ends the loop whatever happens.
    for (int i = 0; i < 1000; ++i) {
      if (::write(fd, block.data(), block.size()) <= 0) break;
    }
    for (int i = 0; i < 5000; ++i) {  // the last partial block, byte by byte
      if (::write(fd, block.data(), 1) <= 0) break;
    }
    ::close(fd);
  }

  std::string folder_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace velnoris::test_support
