#include "plugins/common/port_access/port_address.h"

namespace hwl {

std::optional<PortRegister> ResolvePortAddress(uint16_t address) {
  // Every base is a multiple of 8: the block of 8 addresses names the port.
  const uint16_t block = static_cast<uint16_t>(address & ~7u);
  const uint8_t offset = static_cast<uint8_t>(address & 7u);
  for (uint8_t i = 0; i < 4; ++i) {
    if (block == kComBases[i]) return PortRegister{PortKind::Serial, i, offset, address};
  }
  for (uint8_t i = 0; i < 2; ++i) {
    if (block == kLptBases[i] && offset <= kLptControl)
      return PortRegister{PortKind::Parallel, i, offset, address};
  }
  return std::nullopt;
}

int ComIndexOfBase(uint16_t base) {
  for (int i = 0; i < 4; ++i) {
    if (base == kComBases[i]) return i;
  }
  return -1;
}

}  // namespace hwl
