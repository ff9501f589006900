#pragma once
// Maps a PC I/O address to the port and register it belongs to.
#include <cstdint>
#include <optional>

#include "plugins/common/port_access/port_backend.h"

namespace hwl {

inline constexpr uint16_t kLptBases[2] = {0x378, 0x278};
inline constexpr uint16_t kComBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

// nullopt for an address outside the six known ports.
std::optional<PortRegister> ResolvePortAddress(uint16_t address);

// The COM index (0..3) whose base is `base`, or -1.
int ComIndexOfBase(uint16_t base);

}  // namespace hwl
