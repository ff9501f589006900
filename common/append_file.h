#pragma once
// Appends to a file that grows while the program runs (the continuous log). Such a file cannot
// be replaced as a whole at every write as AtomicFileWriter does; instead it is created new
// (never over an existing entry), written only in whole pieces the caller hands over (whole
// lines), and cut back to its last whole piece when a write fails half way (a full disk), so
// that whatever stops the program leaves a file that reads back whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velnoris {

class AppendFileWriter {
 public:
  AppendFileWriter() = default;
  ~AppendFileWriter();  // closes; what was flushed stays
  AppendFileWriter(const AppendFileWriter&) = delete;
  AppendFileWriter& operator=(const AppendFileWriter&) = delete;

  enum class CreateResult { Created, Exists, Failed };
  // Creates `path` for appending. Exists: an entry of that name is there (left untouched);
  // Failed: Failure() tells why.
  CreateResult Create(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // Held in memory until Flush.
  void Append(std::string_view bytes) { buffer_.append(bytes); }
  std::size_t Pending() const { return buffer_.size(); }
  // Hands the held bytes to the system in one go. On failure the file is cut back to what the
  // previous flushes wrote, the held bytes are dropped, and Failure() tells why.
  bool Flush();
  // Flush, then the file's data to the disk.
  bool Sync();
  // Closes the file. removeFile: it goes too (a file that never got past its first write).
  void Close(bool removeFile = false);
  // Bytes written by the flushes that succeeded.
  uint64_t Size() const { return size_; }
  // "Impossible d'écrire dans le fichier <path> : <reason>" (or "... de créer ..."), cp1252.
  const std::string& Failure() const { return failure_; }

 private:
  void Fail(const char* what, int error);
  std::string path_;
  std::string buffer_;
  std::string failure_;
  uint64_t size_ = 0;
  int fd_ = -1;  // owned
};

// The system's reason for a failed file operation, in French (cp1252): "plus de place sur le
// disque", "dossier introuvable", ... An unusual error is named by its number.
std::string SystemReasonText(int error);

}  // namespace velnoris
