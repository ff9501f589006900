#pragma once
// The port emulator of the port-access layer, set up for one test case: a temporary folder with
// a ports.ini naming the emulator and its log file, VELNORIS_PORTS_FILE pointing at it, and the
// log read back as a list of register accesses. The layer reads ports.ini when a plug-in library
// loads, so configure before loading and unload before the next case.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace velnoris::test {

// One line of the emulator's log: "W 0x37A 0x0B" or "R 0x379 0x78".
struct PortAccess {
  char kind = 'R';  // 'R' read, 'W' write
  uint16_t address = 0;
  uint8_t value = 0;
  bool operator==(const PortAccess&) const = default;
};
void PrintTo(const PortAccess& access, std::ostream* os);

inline PortAccess Write(uint16_t address, uint8_t value) { return {'W', address, value}; }
inline PortAccess Read(uint16_t address, uint8_t value) { return {'R', address, value}; }

using EmulatorKeys = std::vector<std::pair<std::string, std::string>>;

class EmulatedPort {
 public:
  EmulatedPort();   // creates the temporary folder
  ~EmulatedPort();  // unsets VELNORIS_PORTS_FILE and removes the folder
  EmulatedPort(const EmulatedPort&) = delete;
  EmulatedPort& operator=(const EmulatedPort&) = delete;

  // Writes ports.ini with Backend=`backend`, the [Emulator] keys given and LogFile in the
  // folder, and points VELNORIS_PORTS_FILE at it.
  void Configure(const EmulatorKeys& keys, const std::string& backend = "emulator");

  // The accesses logged since the last Mark() (since Configure() before any).
  std::vector<PortAccess> Accesses() const;
  // Accesses() restricted to writes or to reads.
  std::vector<PortAccess> Writes() const;
  std::vector<PortAccess> Reads() const;
  // Forgets the accesses logged so far.
  void Mark();

 private:
  std::vector<PortAccess> AllAccesses() const;

  test_support::TempFolder temp_{"velnoris_ports"};
  std::filesystem::path folder_;  // temp_'s path
  std::size_t mark_ = 0;
};

}  // namespace velnoris::test
