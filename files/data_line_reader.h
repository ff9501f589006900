#pragma once
// Reads a text file line by line in fixed-size chunks, so that a file of hundreds of megabytes
// never has to be held whole in memory. A line ends at CR LF, at a lone LF or at a lone CR; the
// last line needs no end. Bytes are passed on as stored.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velnoris {

class DataLineReader {
 public:
  enum class Result { Line, End, Error };

  DataLineReader() = default;
  ~DataLineReader();
  DataLineReader(const DataLineReader&) = delete;
  DataLineReader& operator=(const DataLineReader&) = delete;

  // Opens the file for reading; false when it cannot be opened (errno tells why).
  bool Open(const std::string& path);
  // The next line without its end; the view points into the reader's buffer and is valid until
  // the next call. Error: the system refused a read; nothing comes after it.
  Result Next(std::string_view& line);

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
};

}  // namespace velnoris
