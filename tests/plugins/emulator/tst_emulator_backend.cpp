/*
 * Checks the port emulator through its backend interface: an access goes to a resolved register,
 * reads give the configured inputs or the last value written, and faults and log lines follow from
 * the configuration. Each case fills an EmulatorConfig first and then builds the backend from it.
 * Log cases read the file back as text, since the file is the only record of what was accessed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/common/emulator/emulator_backend.h"
#include "plugins/common/port_access/port_access.h"
#include "plugins/common/port_access/port_address.h"
#include "tests/support/temp_folder.h"

namespace hwl {
namespace {

// Dereferences the lookup unchecked, so pass only addresses that resolve to a port register.
PortRegister Reg(uint16_t address) { return *ResolvePortAddress(address); }

using velnoris::test_support::TempFolder;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(EmulatorBackend, EveryPortHasItsRegisters) {
  EmulatorConfig config;
  config.lptStatus = 0x5F;
  config.comModemStatus = 0xB0;
  EmulatorBackend e(config);
  EXPECT_TRUE(e.DriverReady());
  EXPECT_FALSE(e.ShowsDriverMessages());
  for (uint16_t lpt : kLptBases) {
    EXPECT_EQ(e.Read(Reg(lpt + 1)), 0x5F);
    // The value comes from the base address, so the reads below can be worked out: 0x378 & 0x0F
    // gives 0x08, and 0x3F8 >> 8 gives 0x03.
    e.Write(Reg(lpt + 2), static_cast<uint8_t>(lpt & 0x0F));
  }
  for (uint16_t com : kComBases) {
    EXPECT_EQ(e.Read(Reg(com + 6)), 0xB0);
    e.Write(Reg(com + 4), static_cast<uint8_t>(com >> 8));
  }
  // Each port keeps its own registers.
  EXPECT_EQ(e.Read(Reg(0x37A)), 0x08);
  EXPECT_EQ(e.Read(Reg(0x27A)), 0x08);
  EXPECT_EQ(e.Read(Reg(0x3FC)), 0x03);
  EXPECT_EQ(e.Read(Reg(0x2EC)), 0x02);
}

// Accesses 1 .. N-1 pass, N and every later one fault; reads and writes count alike.
TEST(EmulatorBackend, FaultAfterAccesses) {
  for (long n : {1L, 2L, 5L}) {
    EmulatorConfig config;
    config.faultAfterAccesses = n;
    EmulatorBackend e(config);
    // Odd accesses read and even ones write, so N=2 meets its first fault on a write and N=1 and
    // N=5 on a read. Going on to 8 shows that the fault lasts.
    for (long access = 1; access <= 8; ++access) {
      auto run = [&] {
        if (access % 2 == 0) {
          e.Write(Reg(0x378), 1);
        } else {
          e.Read(Reg(0x379));
        }
      };
      if (access < n) {
        EXPECT_NO_THROW(run()) << "N=" << n << " access " << access;
      } else {
        EXPECT_THROW(run(), PortFault) << "N=" << n << " access " << access;
      }
    }
  }
}

TEST(EmulatorBackend, ZeroFaultAfterAccessesNeverFaults) {
  EmulatorBackend e(EmulatorConfig{});
  for (int i = 0; i < 2000; ++i) e.Write(Reg(0x3FC), 3);
  EXPECT_EQ(e.Read(Reg(0x3FC)), 3);
}

TEST(EmulatorBackend, LogFileGetsOneLinePerAccessAppended) {
  TempFolder dir;
  EmulatorConfig config;
  config.logFile = dir.PathOf("ports.log");
  config.lptStatus = 0x78;
  config.comModemStatus = 0x30;
  {
    EmulatorBackend e(config);
    e.Write(Reg(0x37A), 0x0B);
    EXPECT_EQ(e.Read(Reg(0x379)), 0x78);
    e.Write(Reg(0x2FC), 0x03);
    // Lines reach the file while the backend runs.
    EXPECT_EQ(Lines(config.logFile).size(), 3u);
  }
  {
    // A second backend on the same path must keep the three earlier lines, so opening the log may
    // not truncate it.
    EmulatorBackend e(config);
    e.Read(Reg(0x3FE));
    e.Write(Reg(0x278), 0xFF);
  }
  EXPECT_EQ(Lines(config.logFile),
            (std::vector<std::string>{"W 0x37A 0x0B", "R 0x379 0x78", "W 0x2FC 0x03",
                                      "R 0x3FE 0x30", "W 0x278 0xFF"}));
}

TEST(EmulatorBackend, FaultedAccessesAreNotLogged) {
  TempFolder dir;
  EmulatorConfig config;
  config.logFile = dir.PathOf("ports.log");
  config.faultAfterAccesses = 2;
  {
    EmulatorBackend e(config);
    e.Write(Reg(0x378), 0x01);
    EXPECT_THROW(e.Write(Reg(0x378), 0x02), PortFault);
  }
  // With N=2 the first write passes and is logged; the second throws and must leave no line.
  EXPECT_EQ(Lines(config.logFile), std::vector<std::string>{"W 0x378 0x01"});
}

TEST(EmulatorBackend, SerialDeviceOpensUnlessConfiguredAbsent) {
  EmulatorBackend present(EmulatorConfig{});
  EXPECT_TRUE(present.OpenSerialDevice(2));
  EXPECT_TRUE(present.SerialDeviceHeld());
  present.CloseSerialDevice();
  EXPECT_FALSE(present.SerialDeviceHeld());

  // A refused open must also leave the device not held, so no close is needed after it.
  EmulatorConfig config;
  config.comAvailable = false;
  EmulatorBackend absent(config);
  EXPECT_FALSE(absent.OpenSerialDevice(0));
  EXPECT_FALSE(absent.SerialDeviceHeld());
  // Registers still answer: only the device is missing.
  EXPECT_NO_THROW(absent.Read(Reg(0x3FE)));
}

}  // namespace
}  // namespace hwl
