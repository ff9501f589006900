#include "files/data_line_reader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velnoris {
namespace {

constexpr std::size_t kChunkSize = std::size_t{1} << 20;

}  // namespace

DataLineReader::~DataLineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool DataLineReader::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; it changes nothing for a
  // regular file, the only kind read (a device such as /dev/zero would never end).
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) {
    notRegular_ = errno == ENXIO;  // a socket cannot be opened at all
    return false;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    notRegular_ = true;
    ::close(fd_);
    fd_ = -1;
    errno = EINVAL;
    return false;
  }
  fileSize_ = static_cast<uint64_t>(info.st_size);
  buffer_.resize(kChunkSize);
  return true;
}

bool DataLineReader::Fill() {
  if (atEnd_ || failed_ || fd_ < 0) return false;
  // Keep the unread bytes (a line cut by the chunk end) at the front, and make room for a line
  // longer than the buffer.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      bytesRead_ += static_cast<uint64_t>(n);
      return true;
    }
    if (n == 0) {
      atEnd_ = true;
      return false;
    }
    if (errno != EINTR) {
      failed_ = true;
      return false;
    }
  }
}

DataLineReader::Result DataLineReader::Next(std::string_view& line) {
  for (;;) {
    if (skipLineFeed_) {
      if (begin_ == end_ && Fill()) continue;
      if (begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
      if (begin_ < end_ || atEnd_) skipLineFeed_ = false;
    }
    if (failed_) return Result::Error;
    const char* data = buffer_.data();
    for (std::size_t i = begin_ + scanned_; i < end_; ++i) {
      const char c = data[i];
      if (c == '\r' || c == '\n') {
        const std::size_t length = i - begin_;
        line = std::string_view(data + begin_, length);
        skipLineFeed_ = c == '\r';
        begin_ = i + 1;
        scanned_ = 0;
        if (discarding_ || length > maxLineLength_) {
          discarding_ = false;
          line = {};
          return Result::TooLong;
        }
        return Result::Line;
      }
    }
    if (discarding_ || end_ - begin_ > maxLineLength_) {
      // No end in sight and already too long: drop what is held and look further.
      discarding_ = true;
      begin_ = end_;
      scanned_ = 0;
    } else {
      scanned_ = end_ - begin_;
    }
    if (Fill()) continue;
    if (failed_) return Result::Error;
    if (discarding_) {
      discarding_ = false;
      line = {};
      return Result::TooLong;
    }
    if (begin_ == end_) return Result::End;
    // The last line, with no end (Fill may have moved the buffer).
    line = std::string_view(buffer_.data() + begin_, end_ - begin_);
    begin_ = end_;
    scanned_ = 0;
    return Result::Line;
  }
}

}  // namespace velnoris
