#pragma once
// Things that may stand where a small text file is expected: a FIFO that no one writes, a
// device, a folder, a sparse file just above a bound. And a guard for reads that could block
// on the FIFO: the read runs on its own thread and, when it has not returned within a second,
// the guard opens the FIFO for writing and closes it, so the read sees its end and the test
// fails instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>

namespace velnoris::test_support {

inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// A file of the given size made of one hole: nothing is written to the disk.
inline bool MakeSparseFile(const std::string& path, int64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ::close(fd);
  return ok;
}

// Runs read(); true when it returned within the cap. A read still blocked on fifoPath after
// the cap is released by a writer that opens and closes the FIFO.
inline bool ReturnsWithinASecond(const std::function<void()>& read, const std::string& fifoPath) {
  std::future<void> done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(1)) == std::future_status::ready) {
    done.get();
    return true;
  }
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int fd = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    if (done.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) break;
  }
  done.get();
  return false;
}

}  // namespace velnoris::test_support
