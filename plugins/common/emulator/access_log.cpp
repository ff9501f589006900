/*
 * Appends one line per register access to the configured file without letting a failure disturb
 * the accesses. A failed open leaves file_ null and turns Add into a no-op; a failed write is told
 * on stderr while later entries are still tried.
 */
#include "plugins/common/emulator/access_log.h"

#include <cerrno>
#include <cstring>

#include "plugins/common/port_access/once_per_process.h"

namespace hwl {
namespace {

// The path as told: at most 80 bytes of a LogFile value that may be of any length.
std::string Shown(const std::string& path) {
  return path.size() <= 80 ? path : path.substr(0, 80) + "...";
}

void TellOnce(const std::string& text) {
  if (FirstTimeInProcess(text)) std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

AccessLog::AccessLog(const std::string& path) : path_(path) {
  if (path.empty()) return;
  file_ = std::fopen(path.c_str(), "a");
  if (file_ == nullptr) {
    TellOnce("ports.ini: cannot open the access log " + Shown(path) + ": " + std::strerror(errno));
    return;
  }
  // Each entry ends in a newline, so line buffering lets a write error surface in the Add that
  // caused it.
  std::setvbuf(file_, nullptr, _IOLBF, 4096);
}

AccessLog::~AccessLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void AccessLog::Add(char kind, uint16_t address, uint8_t value) {
  if (file_ == nullptr) return;
  const int written = std::fprintf(file_, "%c 0x%03X 0x%02X\n", kind,
                                   static_cast<unsigned>(address), static_cast<unsigned>(value));
  // Nothing clears the stream's error state, so writeFailed_ limits this log to one report.
  if ((written >= 0 && !std::ferror(file_)) || writeFailed_) return;
  writeFailed_ = true;
  TellOnce("ports.ini: cannot write to the access log " + Shown(path_) + ": " +
           std::strerror(errno));
}

}  // namespace hwl
