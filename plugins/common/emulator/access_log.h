#pragma once
// The emulator's access log: one line per register access, appended as "W 0x37A 0x0B" or
// "R 0x379 0x78". Lines are flushed one by one so that the file can be followed while a
// capture runs. A failed write (a full disk) is reported on stderr once; the accesses go on.
#include <cstdint>
#include <cstdio>
#include <string>

namespace hwl {

class AccessLog {
 public:
  AccessLog() = default;
  explicit AccessLog(const std::string& path);  // empty path: no log
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  bool Active() const { return file_ != nullptr; }
  void Add(char kind, uint16_t address, uint8_t value);

 private:
  std::FILE* file_ = nullptr;  // owned
  std::string path_;
  bool writeFailed_ = false;
};

}  // namespace hwl
