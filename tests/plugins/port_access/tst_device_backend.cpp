/*
 * Drives a DeviceBackend with reads and writes at PC register addresses and checks which system
 * calls each access becomes. The fake layer underneath records those calls, and TakeCalls empties
 * the record, so an expected list covers only what happened since the previous take. Its other
 * fields script the device side, such as line states, errors, and nodes that vanish or are locked,
 * or show what the calls left behind. The cases go from register meanings to losing and reopening
 * a device, then to holding a serial port by index.
 */
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake_ioctl_layer.h"
#include "plugins/common/port_access/device_backend.h"
#include "plugins/common/port_access/port_access.h"
#include "plugins/common/port_access/port_address.h"

namespace hwl {
namespace {

using Calls = std::vector<std::string>;
// The optional is dereferenced unchecked, so the address must be one that ResolvePortAddress
// knows.
PortRegister Reg(uint16_t address) { return *ResolvePortAddress(address); }

// Only COM2 is given a path here; the tests rely on the default paths of PortsConfig for the other
// ports. /dev/ttyS2 is left out of the existing nodes, which makes COM3 the absent device.
class DeviceBackendTest : public ::testing::Test {
 protected:
  DeviceBackendTest() {
    config_.com[1] = "/dev/ttyUSB0";  // COM2 on a USB adapter
    os_.existing = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/parport0"};
    backend_ = std::make_unique<DeviceBackend>(config_, os_);
  }
  // Opens COM1 for register access and forgets the calls of the opening.
  void OpenCom1() {
    // A modem status read opens the tty without writing MCR or LCR, so the next write to either
    // still counts as the first one.
    backend_->Read(Reg(0x3FE));
    os_.TakeCalls();
  }

  PortsConfig config_;
  test::FakeIoctlLayer os_;
  // Declared after os_ so that it is destroyed first: its destructor still closes devices through
  // os_.
  std::unique_ptr<DeviceBackend> backend_;
};

struct MsrCase {
  int lines;
  uint8_t msr;
};

class ModemStatusTest : public ::testing::TestWithParam<MsrCase> {};

TEST_P(ModemStatusTest, LinesBecomeTheModemStatusBits) {
  EXPECT_EQ(ModemStatusFromLines(GetParam().lines), GetParam().msr);
}

// The bits add up independently: CTS gives 0x10 and DSR 0x20, so both together give 0x30.
INSTANTIATE_TEST_SUITE_P(
    Lines, ModemStatusTest,
    ::testing::Values(MsrCase{0, 0x00}, MsrCase{TIOCM_CTS, 0x10}, MsrCase{TIOCM_DSR, 0x20},
                      MsrCase{TIOCM_RI, 0x40}, MsrCase{TIOCM_CAR, 0x80},
                      MsrCase{TIOCM_CTS | TIOCM_DSR, 0x30},
                      MsrCase{TIOCM_CTS | TIOCM_DSR | TIOCM_RI | TIOCM_CAR, 0xF0},
                      // Output lines and the rest never show as inputs.
                      MsrCase{TIOCM_DTR | TIOCM_RTS | TIOCM_LE | TIOCM_ST | TIOCM_SR, 0x00}));

// DSR (0x20) and CAR (0x80) make 0xA0. The second read shows that the descriptor is kept, while
// the lines are asked for again each time instead of being cached.
TEST_F(DeviceBackendTest, ModemStatusReadOpensTheTtyExclusivelyOnce) {
  os_.modemLines = TIOCM_DSR | TIOCM_CAR;
  EXPECT_EQ(backend_->Read(Reg(0x3FE)), 0xA0);
  EXPECT_EQ(os_.TakeCalls(),
            (Calls{"open /dev/ttyS0", "flock LOCK_EX|LOCK_NB", "TIOCEXCL", "TIOCMGET"}));
  os_.modemLines = TIOCM_CTS;
  EXPECT_EQ(backend_->Read(Reg(0x3FE)), 0x10);
  EXPECT_EQ(os_.TakeCalls(), Calls{"TIOCMGET"});
}

// 0x2FE is offset 6 from base 0x2F8, port index 1, hence com[1]. The failed open of the third port
// records nothing more, as there is no descriptor to lock or close.
TEST_F(DeviceBackendTest, EachComBaseUsesItsConfiguredDevice) {
  backend_->Read(Reg(0x2FE));
  EXPECT_EQ(os_.TakeCalls().front(), "open /dev/ttyUSB0");
  EXPECT_THROW(backend_->Read(Reg(0x3EE)), PortFault);  // /dev/ttyS2 does not exist
  EXPECT_EQ(os_.TakeCalls(), Calls{"open /dev/ttyS2"});
}

// Each MCR write sends only the lines that change; bits 2-7 never reach the driver.
TEST_F(DeviceBackendTest, ModemControlWritesSetAndClearDtrAndRts) {
  OpenCom1();
  struct Step {
    uint8_t mcr;
    Calls calls;
  };
  // The order of the steps matters, because the expected calls depend on the value before. Going
  // from 0x01 to 0x02 changes both lines, and the set is sent before the clear; 0x0E after 0x02
  // has the same two low bits, so nothing is sent.
  const std::vector<Step> steps = {
      {0x03, {"TIOCMBIS DTR|RTS"}},  // the first write sends both lines
      {0x01, {"TIOCMBIC RTS"}},
      {0x01, {}},
      {0x02, {"TIOCMBIS RTS", "TIOCMBIC DTR"}},
      {0x0E, {}},  // OUT1, OUT2, loop: kept, not sent
      {0x00, {"TIOCMBIC RTS"}},
      {0x01, {"TIOCMBIS DTR"}},
  };
  for (const Step& s : steps) {
    backend_->Write(Reg(0x3FC), s.mcr);
    EXPECT_EQ(os_.TakeCalls(), s.calls) << "MCR " << int(s.mcr);
    EXPECT_EQ(backend_->Read(Reg(0x3FC)), s.mcr);  // reads back what was written
    EXPECT_EQ(os_.lines, ((s.mcr & 1) ? TIOCM_DTR : 0) | ((s.mcr & 2) ? TIOCM_RTS : 0));
  }
  // Covers the read-back of the last step: had reading MCR made a call, it would show here.
  EXPECT_TRUE(os_.TakeCalls().empty());
}

// Zero must be sent too: the lines' state is unknown before the first write, so it cannot be
// skipped as unchanged.
TEST_F(DeviceBackendTest, FirstModemControlWriteClearsLinesTheDriverRaisedAtOpen) {
  OpenCom1();
  backend_->Write(Reg(0x3FC), 0x00);
  EXPECT_EQ(os_.TakeCalls(), Calls{"TIOCMBIC DTR|RTS"});
}

TEST_F(DeviceBackendTest, LineControlBreakBitDrivesTheBreak) {
  OpenCom1();
  struct Step {
    uint8_t lcr;
    Calls calls;
  };
  // Only bit 0x40 counts: 0x43 after 0x40 keeps the break on and sends nothing, and 0x03 turns it
  // off.
  const std::vector<Step> steps = {
      {0x00, {"TIOCCBRK"}},  // the first write sends the state
      {0x40, {"TIOCSBRK"}}, {0x40, {}}, {0x43, {}}, {0x03, {"TIOCCBRK"}}, {0x00, {}},
  };
  for (const Step& s : steps) {
    backend_->Write(Reg(0x3FB), s.lcr);
    EXPECT_EQ(os_.TakeCalls(), s.calls) << "LCR " << int(s.lcr);
    EXPECT_EQ(backend_->Read(Reg(0x3FB)), s.lcr);
    EXPECT_EQ(os_.breakOn, (s.lcr & 0x40) != 0);
  }
}

// Offsets 0 and 7 are served from stored bytes, without even opening the tty.
TEST_F(DeviceBackendTest, OtherSerialRegistersOnlyKeepTheirValue) {
  backend_->Write(Reg(0x3F8), 0x55);
  backend_->Write(Reg(0x3FF), 0xAA);
  EXPECT_EQ(backend_->Read(Reg(0x3F8)), 0x55);
  EXPECT_EQ(backend_->Read(Reg(0x3FF)), 0xAA);
  EXPECT_TRUE(os_.TakeCalls().empty()) << "no device touched";
}

TEST_F(DeviceBackendTest, ParallelPortIsClaimedExclusivelyAndKeepsPcRegisterMeanings) {
  os_.parallelStatus = 0x78;
  EXPECT_EQ(backend_->Read(Reg(0x379)), 0x78);
  EXPECT_EQ(os_.TakeCalls(), (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPRSTATUS"}));
  // Values with bit 7 set and clear show that the status passes through with no bit inverted.
  for (uint8_t status : std::initializer_list<uint8_t>{0x00, 0x87, 0xFF, 0x80, 0x08}) {
    os_.parallelStatus = status;
    EXPECT_EQ(backend_->Read(Reg(0x379)), status) << int(status);
  }
  os_.TakeCalls();
  backend_->Write(Reg(0x378), 0xA5);
  backend_->Write(Reg(0x37A), 0x0B);  // Strobe, AutoFeed, SelectIn pins low as a PC port has them
  backend_->Write(Reg(0x37A), 0xF4);  // interrupt enable and direction never reach the driver
  EXPECT_EQ(os_.TakeCalls(), (Calls{"PPWDATA 0xA5", "PPWCONTROL 0x0B", "PPWCONTROL 0x04"}));
  // The read-back is the whole byte written, although only 0xF4 & 0x0F = 0x04 was sent to the
  // driver.
  EXPECT_EQ(backend_->Read(Reg(0x378)), 0xA5);
  EXPECT_EQ(backend_->Read(Reg(0x37A)), 0xF4);
  backend_->Write(Reg(0x379), 0x12);  // the status register is an input
  EXPECT_TRUE(os_.TakeCalls().empty());
}

// A refused PPEXCL closes the descriptor at once, with no PPRELEASE since nothing was claimed. The
// data byte of the failed write is still remembered.
TEST_F(DeviceBackendTest, ParallelPortHeldByAnotherDriverIsAFaultNotAWait) {
  os_.failIoctl["PPEXCL"] = EBUSY;
  EXPECT_THROW(backend_->Write(Reg(0x378), 0x01), PortFault);
  EXPECT_EQ(os_.TakeCalls(), (Calls{"open /dev/parport0", "PPEXCL", "close /dev/parport0"}));
  os_.failIoctl.clear();
  backend_->Write(Reg(0x37A), 0x0B);
  // The reopened port gets every output written so far.
  EXPECT_EQ(os_.TakeCalls(), (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM", "PPWDATA 0x01",
                                    "PPWCONTROL 0x0B"}));
}

TEST_F(DeviceBackendTest, AdapterUnpluggedMidScanFaultsThenReopens) {
  backend_->Write(Reg(0x3FC), 0x03);
  backend_->Write(Reg(0x3FB), 0x00);
  os_.TakeCalls();
  os_.vanished.insert("/dev/ttyS0");
  EXPECT_THROW(backend_->Read(Reg(0x3FE)), PortFault);
  // EIO closes the descriptor within the failing access, which leaves the next access free to open
  // it again.
  EXPECT_EQ(os_.TakeCalls(), (Calls{"TIOCMGET", "close /dev/ttyS0"}));
  EXPECT_FALSE(os_.IsOpen("/dev/ttyS0"));
  // Still unplugged: every access tries to reopen, and fails.
  EXPECT_THROW(backend_->Write(Reg(0x3FC), 0x01), PortFault);
  EXPECT_EQ(os_.TakeCalls(), Calls{"open /dev/ttyS0"});
  // Plugged back: the next access reopens and restores the lines last written.
  os_.vanished.clear();
  os_.lines = TIOCM_DTR | TIOCM_RTS;  // as the driver raises them at open
  os_.modemLines = TIOCM_CTS;
  EXPECT_EQ(backend_->Read(Reg(0x3FE)), 0x10);
  EXPECT_EQ(os_.TakeCalls(), (Calls{"open /dev/ttyS0", "flock LOCK_EX|LOCK_NB", "TIOCEXCL",
                                    "TIOCMBIS DTR", "TIOCMBIC RTS", "TIOCCBRK", "TIOCMGET"}));
  // DTR alone remains because the value restored is 0x01, from the write that failed, not the 0x03
  // sent before it.
  EXPECT_EQ(os_.lines, TIOCM_DTR);
}

TEST_F(DeviceBackendTest, WriteToAVanishedDeviceFaultsAndCloses) {
  OpenCom1();
  os_.vanished.insert("/dev/ttyS0");
  EXPECT_THROW(backend_->Write(Reg(0x3FC), 0x01), PortFault);
  EXPECT_FALSE(os_.IsOpen("/dev/ttyS0"));
}

// ENOTTY refuses one request but does not mean that the device is gone, so unlike EIO it must not
// cost the descriptor.
TEST_F(DeviceBackendTest, OtherErrorsFaultButKeepTheDeviceOpen) {
  OpenCom1();
  os_.failIoctl["TIOCSBRK"] = ENOTTY;
  EXPECT_THROW(backend_->Write(Reg(0x3FB), 0x40), PortFault);
  EXPECT_TRUE(os_.IsOpen("/dev/ttyS0"));
}

TEST_F(DeviceBackendTest, HeldDeviceServesTheRegisterAccesses) {
  EXPECT_TRUE(backend_->OpenSerialDevice(0));
  EXPECT_TRUE(backend_->SerialDeviceHeld());
  EXPECT_EQ(os_.TakeCalls(), (Calls{"open /dev/ttyS0", "flock LOCK_EX|LOCK_NB", "TIOCEXCL"}));
  backend_->Read(Reg(0x3FE));
  EXPECT_EQ(os_.TakeCalls(), Calls{"TIOCMGET"});  // no second open
  // Selecting another port releases the first device.
  EXPECT_TRUE(backend_->OpenSerialDevice(1));
  // The old device is closed before the new one is opened.
  EXPECT_EQ(os_.TakeCalls(), (Calls{"close /dev/ttyS0", "open /dev/ttyUSB0",
                                    "flock LOCK_EX|LOCK_NB", "TIOCEXCL"}));
  backend_->CloseSerialDevice();
  EXPECT_FALSE(backend_->SerialDeviceHeld());
  EXPECT_FALSE(os_.IsOpen("/dev/ttyUSB0"));
}

// Holding a port already open reuses its descriptor and its lock, so no call is recorded.
TEST_F(DeviceBackendTest, HoldingAPortOpenForRegistersAdoptsItsDescriptor) {
  OpenCom1();
  EXPECT_TRUE(backend_->OpenSerialDevice(0));
  EXPECT_TRUE(os_.TakeCalls().empty());
}

TEST_F(DeviceBackendTest, AbsentOrTakenDeviceCannotBeHeld) {
  EXPECT_FALSE(backend_->OpenSerialDevice(2));  // /dev/ttyS2 absent
  EXPECT_FALSE(backend_->SerialDeviceHeld());
  os_.locked.insert("/dev/ttyS0");  // another Velnoris holds it
  EXPECT_FALSE(backend_->OpenSerialDevice(0));
  EXPECT_FALSE(backend_->SerialDeviceHeld());
  // The open succeeds and the lock is what fails, so the descriptor must be closed again.
  EXPECT_FALSE(os_.IsOpen("/dev/ttyS0"));
  EXPECT_FALSE(backend_->OpenSerialDevice(7));
}

// Being held is a selection separate from the descriptor: it survives the close that EIO causes,
// and the next access reopens the device.
TEST_F(DeviceBackendTest, HeldDeviceThatVanishesStaysSelectedAndReopens) {
  ASSERT_TRUE(backend_->OpenSerialDevice(0));
  os_.vanished.insert("/dev/ttyS0");
  EXPECT_THROW(backend_->Read(Reg(0x3FE)), PortFault);
  EXPECT_TRUE(backend_->SerialDeviceHeld());
  os_.vanished.clear();
  EXPECT_NO_THROW(backend_->Read(Reg(0x3FE)));
  EXPECT_TRUE(os_.IsOpen("/dev/ttyS0"));
}

TEST_F(DeviceBackendTest, StoppingClosesEveryDevice) {
  backend_->Read(Reg(0x3FE));
  backend_->Read(Reg(0x2FE));
  backend_->Read(Reg(0x379));
  os_.TakeCalls();
  backend_.reset();
  Calls calls = os_.TakeCalls();
  // A claimed parallel port is released before its descriptor is closed.
  EXPECT_EQ(calls, (Calls{"close /dev/ttyS0", "close /dev/ttyUSB0", "PPRELEASE",
                          "close /dev/parport0"}));
}

TEST_F(DeviceBackendTest, ReadyWhenAnyConfiguredDeviceExists) {
  EXPECT_TRUE(backend_->DriverReady());
  os_.existing.clear();
  EXPECT_FALSE(backend_->DriverReady());
  // config_ never names this node; it is the default path of the second parallel port, and one
  // existing node is enough.
  os_.existing.insert("/dev/parport1");
  EXPECT_TRUE(backend_->DriverReady());
}

}  // namespace
}  // namespace hwl
