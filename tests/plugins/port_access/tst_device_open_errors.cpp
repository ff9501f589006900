// A device that cannot be opened is told by name, with the reason and, for a refused access,
// the group that opens it.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fake_ioctl_layer.h"
#include "plugins/common/port_access/device_backend.h"
#include "plugins/common/port_access/device_open_errors.h"
#include "plugins/common/port_access/port_access.h"
#include "plugins/common/port_access/port_address.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

// The host's message function, as the program exports it: the backend's messages land here.
namespace {
std::vector<std::string> g_hostMessages;
}
extern "C" __attribute__((visibility("default"), used)) void velnoris_plugin_message(const char* text) {
  g_hostMessages.emplace_back(text);
}

namespace hwl {
namespace {

PortRegister Reg(uint16_t address) { return *ResolvePortAddress(address); }

// The advice for a node the account may not open: the group to join, and how.
std::string AccessDenied(const std::string& path, const std::string& group) {
  return "Acc\xE8s refus\xE9 \xE0 " + path + " : ajoutez votre compte au groupe " + group + " (sudo usermod -aG " +
         group + " $USER), puis reconnectez-vous.";
}

TEST(DeviceOpenMessage, NamesTheDeviceTheReasonAndTheGroup) {
  struct Case {
    const char* path;
    int err;
    PortKind kind;
    const char* group;
    std::string text;
  };
  const Case cases[] = {
      {"/dev/ttyS0", EACCES, PortKind::Serial, "dialout", AccessDenied("/dev/ttyS0", "dialout")},
      {"/dev/ttyUSB0", EACCES, PortKind::Serial, "uucp", AccessDenied("/dev/ttyUSB0", "uucp")},
      // A node of root's group: joining root is no advice; the usual group of the kind is.
      {"/dev/ttyS1", EACCES, PortKind::Serial, "root", AccessDenied("/dev/ttyS1", "dialout")},
      {"/dev/parport0", EPERM, PortKind::Parallel, "", AccessDenied("/dev/parport0", "lp")},
      {"/dev/ttyUSB3", ENOENT, PortKind::Serial, "",
       "Le p\xE9riph\xE9rique /dev/ttyUSB3 n'existe pas : branchez l'adaptateur ou choisissez un "
       "autre p\xE9riph\xE9rique dans ports.ini."},
      {"/dev/parport1", EBUSY, PortKind::Parallel, "lp",
       "Le p\xE9riph\xE9rique /dev/parport1 est occup\xE9 : un autre programme (ou un pilote du "
       "syst\xE8me) l'utilise ; fermez-le puis recommencez."},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceOpenMessage(c.path, c.err, c.kind, c.group), c.text) << c.path;
  const std::string other = DeviceOpenMessage("/dev/ttyS2", EIO, PortKind::Serial, "dialout");
  EXPECT_EQ(other, std::string("Impossible d'ouvrir /dev/ttyS2 : ") + std::strerror(EIO) + ".");
}

// Through the backend: the first failing access tells, the ones after it do not repeat it; the
// next load of the library (a new backend) tells again.
TEST(DeviceOpenFailure, ToldOnceThroughTheHost) {
  PortsConfig config;
  config.com[0] = "/dev/ttyTEST_busy";
  config.lpt[1] = "/dev/parportTEST_absent";
  test::FakeIoctlLayer os;
  os.existing = {"/dev/ttyTEST_busy"};
  os.locked = {"/dev/ttyTEST_busy"};
  DeviceBackend backend(config, os);
  g_hostMessages.clear();
  EXPECT_THROW(backend.Read(Reg(0x3FE)), PortFault);
  EXPECT_THROW(backend.Read(Reg(0x3FE)), PortFault);
  EXPECT_THROW(backend.Read(Reg(0x279)), PortFault);
  ASSERT_EQ(g_hostMessages.size(), 2u);
  EXPECT_NE(g_hostMessages[0].find("/dev/ttyTEST_busy est occup\xE9"), std::string::npos) << g_hostMessages[0];
  EXPECT_NE(g_hostMessages[1].find("/dev/parportTEST_absent n'existe pas"), std::string::npos) << g_hostMessages[1];
  DeviceBackend reloaded(config, os);
  EXPECT_THROW(reloaded.Read(Reg(0x3FE)), PortFault);
  EXPECT_EQ(g_hostMessages.size(), 3u);
}

// A real device node of the group the test names, opened by a user outside that group.
TEST(DeviceOpenFailure, ARefusedNodeNamesItsGroup) {
  // getgrnam answers in one static record: keep each number before the next call.
  const group* found = ::getgrnam("lp");
  ASSERT_NE(found, nullptr);
  const gid_t lp = found->gr_gid;
  found = ::getgrnam("dialout");
  ASSERT_NE(found, nullptr);
  const gid_t dialout = found->gr_gid;
  velnoris::test_support::TempFolder folder;
  ::chmod(folder.Path().c_str(), 0755);
  const std::string serial = folder.PathOf("ttyTEST0");
  const std::string parallel = folder.PathOf("parportTEST0");
  ASSERT_EQ(::mknod(serial.c_str(), S_IFCHR | 0660, makedev(1, 3)), 0) << std::strerror(errno);
  ASSERT_EQ(::mknod(parallel.c_str(), S_IFCHR | 0660, makedev(1, 3)), 0) << std::strerror(errno);
  ASSERT_EQ(::chown(serial.c_str(), 0, dialout), 0);
  ASSERT_EQ(::chown(parallel.c_str(), 0, lp), 0);
  EXPECT_EQ(GroupOwning(serial), "dialout");

  const int failed = velnoris::test_support::RunWithoutPrivileges([&] {
    PortsConfig config;
    config.com[0] = serial;
    config.lpt[0] = parallel;
    DeviceBackend backend(config, SystemIoctlLayer());
    g_hostMessages.clear();
    try {
      backend.Read(Reg(0x3FE));
      return 1;
    } catch (const PortFault&) {
    }
    try {
      backend.Read(Reg(0x379));
      return 2;
    } catch (const PortFault&) {
    }
    if (g_hostMessages.size() != 2) return 3;
    if (g_hostMessages[0] != "Acc\xE8s refus\xE9 \xE0 " + serial + " : ajoutez votre compte au groupe dialout "
                             "(sudo usermod -aG dialout $USER), puis reconnectez-vous.")
      return 4;
    if (g_hostMessages[1].find("au groupe lp (sudo usermod -aG lp $USER)") == std::string::npos) return 5;
    return 0;
  });
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace hwl
