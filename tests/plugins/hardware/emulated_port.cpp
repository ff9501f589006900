/*
 * Lets tests set up an emulated port and read back the register accesses it logged. Configure
 * writes the settings file, deletes the old log and publishes the file's path in an environment
 * variable, so it must run before the code under test reads that variable. The log is parsed
 * afresh at each query, and Mark stores the current count so that later queries return just what
 * came after it.
 */
#include "emulated_port.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velnoris::test {

void PrintTo(const PortAccess& access, std::ostream* os) {
  char text[32];
  std::snprintf(text, sizeof text, "%c 0x%03X 0x%02X", access.kind, access.address, access.value);
  *os << text;
}

EmulatedPort::EmulatedPort() : folder_(temp_.Path()) {}

// Without this, later code in the same process would still be pointed at this object's settings
// file.
EmulatedPort::~EmulatedPort() { unsetenv("VELNORIS_PORTS_FILE"); }

void EmulatedPort::Configure(const EmulatorKeys& keys, const std::string& backend) {
  const auto ini = folder_ / "ports.ini";
  std::ofstream out(ini, std::ios::trunc);
  out << "[Ports]\nBackend=" << backend << "\n\n[Emulator]\n";
  for (const auto& [key, value] : keys) out << key << '=' << value << '\n';
  out << "LogFile=" << (folder_ / "ports.log").string() << '\n';
  // Closing flushes the text to disk before the path is published.
  out.close();
  std::filesystem::remove(folder_ / "ports.log");
  mark_ = 0;
  setenv("VELNORIS_PORTS_FILE", ini.c_str(), 1);
}

// Lines that are not register accesses (a fault note, say) are skipped.
std::vector<PortAccess> EmulatedPort::AllAccesses() const {
  std::vector<PortAccess> accesses;
  std::ifstream in(folder_ / "ports.log");
  std::string line;
  while (std::getline(in, line)) {
    char kind = 0;
    unsigned address = 0;
    unsigned value = 0;
    // %x also accepts a 0x prefix, so "W 0x378 0x05" gives 'W', 0x378 and 5.
    if (std::sscanf(line.c_str(), " %c %x %x", &kind, &address, &value) != 3) continue;
    if (kind != 'R' && kind != 'W') continue;
    accesses.push_back({kind, static_cast<uint16_t>(address), static_cast<uint8_t>(value)});
  }
  return accesses;
}

std::vector<PortAccess> EmulatedPort::Accesses() const {
  auto all = AllAccesses();
  // Guards the iterator below against a log shorter than the mark.
  if (mark_ >= all.size()) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(mark_), all.end()};
}

std::vector<PortAccess> EmulatedPort::Writes() const {
  std::vector<PortAccess> writes;
  for (const auto& access : Accesses()) {
    if (access.kind == 'W') writes.push_back(access);
  }
  return writes;
}

std::vector<PortAccess> EmulatedPort::Reads() const {
  std::vector<PortAccess> reads;
  for (const auto& access : Accesses()) {
    if (access.kind == 'R') reads.push_back(access);
  }
  return reads;
}

void EmulatedPort::Mark() { mark_ = AllAccesses().size(); }

}  // namespace velnoris::test
