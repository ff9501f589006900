/*
 * Appends one text line per register access to a log file; when the file cannot be opened, file_
 * is null and Add returns without writing, so accesses go on unlogged.
 */
#include "access_log.h"

namespace hwl {

AccessLog::AccessLog(const std::string& path) {
  if (path.empty()) return;
  file_ = std::fopen(path.c_str(), "a");
  if (file_ == nullptr) {
    std::fprintf(stderr, "ports.ini: cannot open the access log %s\n", path.c_str());
    return;
  }
  std::setvbuf(file_, nullptr, _IOLBF, 4096);
}

AccessLog::~AccessLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void AccessLog::Add(char kind, uint16_t address, uint8_t value) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "%c 0x%03X 0x%02X\n", kind, static_cast<unsigned>(address),
               static_cast<unsigned>(value));
}

}  // namespace hwl
