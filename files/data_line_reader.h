#pragma once
// Reads a text file line by line in fixed-size chunks, so that a file of hundreds of megabytes
// never has to be held whole in memory. A line ends at CR LF, at a lone LF or at a lone CR; the
// last line needs no end. Bytes are passed on as stored. A line longer than the reader's limit
// is not kept: its bytes are dropped as they stream past and it is reported as too long, so a
// file without line ends (a disk image picked by mistake) cannot fill the memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velnoris {

class DataLineReader {
 public:
  enum class Result { Line, TooLong, End, Error };

  // Far above any line the program writes (a data line is under 100 bytes, a title line holds
  // one caption).
  static constexpr std::size_t kMaxLineLength = std::size_t{4} << 20;

  explicit DataLineReader(std::size_t maxLineLength = kMaxLineLength) : maxLineLength_(maxLineLength) {}
  ~DataLineReader();
  DataLineReader(const DataLineReader&) = delete;
  DataLineReader& operator=(const DataLineReader&) = delete;

  // Opens the file for reading; false when it cannot be opened (errno tells why) or is no
  // regular file (a FIFO, a device, a folder, a socket: NotRegular()). Never blocks.
  bool Open(const std::string& path);
  bool NotRegular() const { return notRegular_; }
  // The next line without its end; the view points into the reader's buffer and is valid until
  // the next call. TooLong: a line of more than maxLineLength bytes was skipped whole (line is
  // then empty). Error: the system refused a read; nothing comes after it.
  Result Next(std::string_view& line);
  // How far the reading has come: bytes read from the file so far, and its size at opening.
  uint64_t BytesRead() const { return bytesRead_; }
  uint64_t FileSize() const { return fileSize_; }
  // The open file (for a reader that maps it) and where the next line starts in it.
  int Descriptor() const { return fd_; }
  uint64_t Position() const { return bytesRead_ - (end_ - begin_); }

 private:
  bool Fill();  // reads after the unread bytes; false at the end of the file or on error

  int fd_ = -1;                // owned, closed by the destructor
  std::vector<char> buffer_;   // owned; holds the unread bytes [begin_, end_)
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t scanned_ = 0;    // bytes from begin_ already known to hold no line end
  bool atEnd_ = false;
  bool skipLineFeed_ = false;  // the last line ended with CR: a LF right after belongs to it
  bool failed_ = false;
  bool notRegular_ = false;
  bool discarding_ = false;    // inside a line too long to keep: its bytes are being dropped
  std::size_t maxLineLength_;
  uint64_t bytesRead_ = 0;
  uint64_t fileSize_ = 0;
};

}  // namespace velnoris
