// The public access functions over the backend that ports.ini chooses, restarted per case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fake_ioctl_layer.h"
#include "plugins/common/port_access/device_backend.h"
#include "plugins/common/port_access/once_per_process.h"
#include "plugins/common/port_access/port_access.h"
#include "plugins/common/port_access/port_layer.h"

namespace hwl {
namespace {

class PortLayerTest : public ::testing::Test {
 protected:
  PortLayerTest() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pl_XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
  }
  ~PortLayerTest() override {
    unsetenv("VELNORIS_PORTS_FILE");
    PortLayerRestart((dir_ / "none.ini").c_str());  // back to an idle devices backend
    std::filesystem::remove_all(dir_);
  }
  std::string WriteIni(const std::string& text, const std::string& name = "ports.ini") {
    std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }
  void StartEmulator(const std::string& emulatorKeys) {
    PortLayerRestart(WriteIni("[Ports]\nBackend=emulator\n[Emulator]\n" + emulatorKeys).c_str());
  }

  std::filesystem::path dir_;
};

TEST_F(PortLayerTest, EmulatorAnswersThroughTheAccessFunctions) {
  StartEmulator("LptStatus=0x47\nComModemStatus=0x90\n");
  EXPECT_TRUE(PortDriverReady());
  EXPECT_FALSE(PortBackendShowsDriverMessages());
  EXPECT_FALSE(PortBackendIsDirect());
  EXPECT_EQ(PortReadByte(0x379), 0x47);
  EXPECT_EQ(PortReadByte(0x279), 0x47);
  EXPECT_EQ(PortReadByte(0x2EE), 0x90);
  PortWriteByte(0x378, 0x3C);
  EXPECT_EQ(PortReadByte(0x378), 0x3C);
}

TEST_F(PortLayerTest, UnknownAddressesFaultWhateverTheBackend) {
  StartEmulator("");
  for (uint16_t address : std::initializer_list<uint16_t>{0x37B, 0x201, 0x3F7, 0x000, 0x400, 0xFFFF}) {
    EXPECT_THROW(PortReadByte(address), PortFault) << std::hex << address;
    EXPECT_THROW(PortWriteByte(address, 0), PortFault) << std::hex << address;
  }
}

TEST_F(PortLayerTest, FaultAfterAccessesCountsEveryAccess) {
  StartEmulator("FaultAfterAccesses=3\n");
  EXPECT_NO_THROW(PortWriteByte(0x3FC, 1));
  EXPECT_NO_THROW(PortReadByte(0x3FE));
  EXPECT_THROW(PortReadByte(0x3FE), PortFault);
  EXPECT_THROW(PortWriteByte(0x3FC, 1), PortFault);
  // A restart is a fresh load: the count starts over.
  StartEmulator("FaultAfterAccesses=3\n");
  EXPECT_NO_THROW(PortReadByte(0x3FE));
}

TEST_F(PortLayerTest, LogFileBesidePortsIni) {
  StartEmulator("LogFile=access.log\nLptStatus=0x78\n");
  PortWriteByte(0x37A, 0x0B);
  PortReadByte(0x379);
  std::ifstream log(dir_ / "access.log");
  std::string a, b;
  std::getline(log, a);
  std::getline(log, b);
  EXPECT_EQ(a, "W 0x37A 0x0B");
  EXPECT_EQ(b, "R 0x379 0x78");
}

TEST_F(PortLayerTest, SerialDeviceHeldInTheEmulator) {
  StartEmulator("");
  EXPECT_TRUE(PortOpenSerialDevice(0x2F8));
  EXPECT_TRUE(PortSerialDeviceHeld());
  // An address with no device name opens nothing and releases the held device.
  EXPECT_FALSE(PortOpenSerialDevice(0x3F0));
  EXPECT_FALSE(PortSerialDeviceHeld());
  EXPECT_TRUE(PortOpenSerialDevice(0x3F8));
  PortCloseSerialDevice();
  EXPECT_FALSE(PortSerialDeviceHeld());
  StartEmulator("ComAvailable=0\n");
  EXPECT_FALSE(PortOpenSerialDevice(0x3F8));
  EXPECT_FALSE(PortSerialDeviceHeld());
}

// The file is read at every plug-in load; its warnings are told the first time only.
TEST_F(PortLayerTest, EachWarningAndRefusalIsToldOnceInARun) {
  const std::string bad = WriteIni("[Emulator]\nLptStatus=0x" + std::string(5000, 'F') + "\n");
  ::testing::internal::CaptureStderr();
  PortLayerRestart(bad.c_str());
  PortLayerRestart(bad.c_str());
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, bad + ": line 2: ignored value \"0x" + std::string(78, 'F') +
                      "\"... (5002 bytes) of lptstatus\n");
  // A changed file has warnings of its own.
  const std::string other = WriteIni("[Emulator]\nComDevice=modem\n", "other.ini");
  ::testing::internal::CaptureStderr();
  PortLayerRestart(other.c_str());
  PortLayerRestart(bad.c_str());
  PortLayerRestart(other.c_str());
  told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, other + ": line 2: ignored value \"modem\" of comdevice\n");

  ::testing::internal::CaptureStderr();
  PortLayerRestart("/dev/zero");
  PortLayerRestart("/dev/zero");
  told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, "Le fichier /dev/zero n'est pas un fichier ordinaire.\n");
}

TEST_F(PortLayerTest, FirstTimeInProcessIgnoresWhatAParentRemembered) {
  EXPECT_TRUE(FirstTimeInProcess("a text of this test"));
  EXPECT_FALSE(FirstTimeInProcess("a text of this test"));
  EXPECT_TRUE(FirstTimeInProcess("another text of this test"));
  const char* told = std::getenv("VELNORIS_PORTS_TOLD");
  ASSERT_NE(told, nullptr);
  const std::string saved = told;
  // What another process (the parent that started this one) told does not count here.
  ::setenv("VELNORIS_PORTS_TOLD", ("1" + saved).c_str(), 1);
  EXPECT_TRUE(FirstTimeInProcess("a text of this test"));
  EXPECT_FALSE(FirstTimeInProcess("a text of this test"));
}

// A full disk under the access log: said once, and the accesses go on.
TEST_F(PortLayerTest, AccessLogWriteErrorIsToldOnce) {
  ::testing::internal::CaptureStderr();
  StartEmulator("LogFile=/dev/full\nLptStatus=0x78\n");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(PortReadByte(0x379), 0x78);
  StartEmulator("LogFile=/dev/full\nLptStatus=0x78\n");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(PortReadByte(0x379), 0x78);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, "ports.ini: cannot write to the access log /dev/full: No space left on device\n");
}

TEST_F(PortLayerTest, EnvironmentNamesThePortsFile) {
  setenv("VELNORIS_PORTS_FILE",
         WriteIni("[Ports]\nBackend=emulator\n[Emulator]\nLptStatus=0x11\n", "other.ini").c_str(),
         1);
  EXPECT_EQ(detail::DefaultPortsFilePath(), (dir_ / "other.ini").string());
  PortLayerRestart(nullptr);
  EXPECT_EQ(PortReadByte(0x379), 0x11);
}

TEST_F(PortLayerTest, WithoutEnvironmentThePortsFileLiesBesideTheCode) {
  unsetenv("VELNORIS_PORTS_FILE");
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = '\0';
  // The layer is linked into this test program, so "beside the library" is beside the program.
  EXPECT_EQ(detail::DefaultPortsFilePath(),
            (std::filesystem::path(exe).parent_path() / "ports.ini").string());
  setenv("VELNORIS_PORTS_FILE", "", 1);  // empty counts as unset
  EXPECT_EQ(detail::DefaultPortsFilePath(),
            (std::filesystem::path(exe).parent_path() / "ports.ini").string());
}

TEST_F(PortLayerTest, MissingFileMeansTheDevicesBackend) {
  PortLayerRestart((dir_ / "absent.ini").c_str());
  EXPECT_FALSE(PortBackendShowsDriverMessages());
  // The devices backend opens nothing at start; an access reaches for /dev/parport0.
  if (!std::filesystem::exists("/dev/parport0")) {
    EXPECT_THROW(PortReadByte(0x379), PortFault);
  }
}

TEST_F(PortLayerTest, DevicesBackendWithAMissingDeviceFaultsAndHoldsNothing) {
  PortLayerRestart(WriteIni("[Ports]\nBackend=devices\nLPT1=" + (dir_ / "lp").string() +
                            "\nCOM1=" + (dir_ / "tty").string() + "\n")
                       .c_str());
  EXPECT_FALSE(PortDriverReady());
  EXPECT_THROW(PortReadByte(0x379), PortFault);
  EXPECT_THROW(PortWriteByte(0x3FC, 3), PortFault);
  EXPECT_FALSE(PortOpenSerialDevice(0x3F8));
  EXPECT_FALSE(PortSerialDeviceHeld());
}

TEST_F(PortLayerTest, DirectBackendShowsDriverMessages) {
  // Whether ioperm is granted depends on the machine; no port is touched here.
  PortLayerRestart(WriteIni("[Ports]\nBackend=direct\n").c_str());
  EXPECT_TRUE(PortBackendShowsDriverMessages());
  EXPECT_TRUE(PortBackendIsDirect());
  EXPECT_THROW(PortReadByte(0x37B), PortFault);
}

// A scan that loses its USB adapter halfway: the access that meets EIO faults, the next one
// reopens the device, through the public functions.
TEST_F(PortLayerTest, DeviceVanishingMidScanFaultsOnceAndReopens) {
  test::FakeIoctlLayer os;
  os.existing = {"/dev/ttyS0"};
  detail::InstallBackend(std::make_unique<DeviceBackend>(PortsConfig{}, os));
  int faults = 0;
  for (int access = 0; access < 20; ++access) {
    if (access == 8) os.vanished.insert("/dev/ttyS0");
    if (access == 12) os.vanished.clear();
    try {
      PortWriteByte(0x3FC, static_cast<uint8_t>(access & 1));
      PortReadByte(0x3FE);
    } catch (const PortFault&) {
      ++faults;
      EXPECT_FALSE(os.IsOpen("/dev/ttyS0")) << access;
    }
  }
  EXPECT_EQ(faults, 4);  // accesses 8 to 11
  EXPECT_TRUE(os.IsOpen("/dev/ttyS0"));
  detail::InstallBackend(nullptr);  // before `os` goes
  EXPECT_FALSE(os.IsOpen("/dev/ttyS0"));
  EXPECT_FALSE(PortDriverReady());
  EXPECT_THROW(PortReadByte(0x3FE), PortFault);
}

}  // namespace
}  // namespace hwl
