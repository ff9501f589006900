/*
 * Checks how a 16-bit PC address resolves to a port kind, index and register offset, and how a
 * serial base address alone gives its COM index. The first part runs a table of cases through one
 * parameterized test, with addresses just outside each range beside those inside.
 */
#include <gtest/gtest.h>

#include "plugins/common/port_access/port_address.h"

namespace hwl {
namespace {

// When known is false, the kind, index and offset are fillers that the test does not compare.
struct AddressCase {
  uint16_t address;
  bool known;
  PortKind kind;
  uint8_t index;
  uint8_t offset;
};

class PortAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PortAddressTest, ResolvesToPortAndRegister) {
  const AddressCase& c = GetParam();
  std::optional<PortRegister> reg = ResolvePortAddress(c.address);
  ASSERT_EQ(reg.has_value(), c.known);
  // An unknown address leaves the optional empty, so the fields below must not be read.
  if (!c.known) return;
  EXPECT_EQ(reg->kind, c.kind);
  EXPECT_EQ(reg->index, c.index);
  EXPECT_EQ(reg->offset, c.offset);
  EXPECT_EQ(reg->address, c.address);
}

constexpr PortKind P = PortKind::Parallel;
constexpr PortKind S = PortKind::Serial;

// For example, 0x2FE is 0x2F8 + 6, so serial index 1, offset 6. The last row guards the full
// width: 0x13F8 has the same low ten bits as 0x3F8 and must still be unknown.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PortAddressTest,
    ::testing::Values(
        AddressCase{0x378, true, P, 0, 0}, AddressCase{0x379, true, P, 0, 1},
        AddressCase{0x37A, true, P, 0, 2}, AddressCase{0x278, true, P, 1, 0},
        AddressCase{0x27A, true, P, 1, 2},
        // Beyond the three parallel registers: EPP/ECP registers are not offered.
        AddressCase{0x37B, false, P, 0, 0}, AddressCase{0x37F, false, P, 0, 0},
        AddressCase{0x377, false, P, 0, 0}, AddressCase{0x27B, false, P, 0, 0},
        AddressCase{0x3F8, true, S, 0, 0}, AddressCase{0x3FB, true, S, 0, 3},
        AddressCase{0x3FC, true, S, 0, 4}, AddressCase{0x3FE, true, S, 0, 6},
        AddressCase{0x3FF, true, S, 0, 7}, AddressCase{0x2F8, true, S, 1, 0},
        AddressCase{0x2FE, true, S, 1, 6}, AddressCase{0x3E8, true, S, 2, 0},
        AddressCase{0x3EC, true, S, 2, 4}, AddressCase{0x2E8, true, S, 3, 0},
        AddressCase{0x2EF, true, S, 3, 7},
        // Neighbours and other ports: the game port, a floppy controller, the ISA edge.
        AddressCase{0x3F7, false, S, 0, 0}, AddressCase{0x400, false, S, 0, 0},
        AddressCase{0x201, false, S, 0, 0}, AddressCase{0x3F0, false, S, 0, 0},
        AddressCase{0x000, false, S, 0, 0}, AddressCase{0xFFFF, false, S, 0, 0},
        AddressCase{0x13F8, false, S, 0, 0}));

// Indexes start at 0, so -1 marks a miss. 0x3F9 misses although it is a valid register of the
// first port.
TEST(ComIndexOfBase, NamesOnlyTheFourBases) {
  EXPECT_EQ(ComIndexOfBase(0x3F8), 0);
  EXPECT_EQ(ComIndexOfBase(0x2F8), 1);
  EXPECT_EQ(ComIndexOfBase(0x3E8), 2);
  EXPECT_EQ(ComIndexOfBase(0x2E8), 3);
  EXPECT_EQ(ComIndexOfBase(0x3F9), -1);
  EXPECT_EQ(ComIndexOfBase(0x378), -1);
  EXPECT_EQ(ComIndexOfBase(0x000), -1);
}

}  // namespace
}  // namespace hwl
