// `cmake --install` into a staging folder: the standard layout, the desktop files accepted by
// their validators, and the installed program capturing as a user who cannot write into it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/process_runner.h"
#include "tests/install/install_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using test_support::RunCommand;
using test_support::TempFolder;

// Every path of a tree with its size and modification time: what "nothing written" compares.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    entries[entry.path().string()] = std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) +
                                     "." + std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_mode);
  }
  return entries;
}

// The installed program captured headless for some seconds by a user whose only settings and data
// are those under the given home: nothing of the test's own environment leaks in.
test_support::ProcessRequest HeadlessRun(const std::string& prefix, const TempFolder& home, const char* seconds) {
  test_support::ProcessRequest request;
  request.program = prefix + "/bin/velnoris";
  request.args = {"--headless", "--seconds", seconds};
  request.setEnv = {"HOME=" + home.Path()};
  request.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "VELNORIS_PORTS_FILE"};
  return request;
}

class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stage_ = new TempFolder("velnoris_stage");
    const auto result = RunCommand("DESTDIR=" + stage_->Path() + " '" VELNORIS_CMAKE "' --install '" VELNORIS_BUILD_DIR "'");
    ASSERT_EQ(result.status, 0) << result.text;
    // Root's tree, readable by everyone, as a package leaves it.
    for (const auto& entry : fs::recursive_directory_iterator(stage_->Path()))
      if (entry.is_directory()) ::chmod(entry.path().c_str(), 0755);
    ::chmod(stage_->Path().c_str(), 0755);
  }
  static void TearDownTestSuite() {
    delete stage_;
    stage_ = nullptr;
  }
  static std::string Prefix() { return stage_->Path() + VELNORIS_INSTALL_PREFIX; }
  static TempFolder* stage_;
};
TempFolder* Install::stage_ = nullptr;

TEST_F(Install, EveryFileInItsStandardFolder) {
  const std::string prefix = Prefix();
  ASSERT_FALSE(prefix.empty());
  const std::vector<std::string> expected = {
      "bin/velnoris",
      "share/applications/velnoris.desktop",
      "share/icons/hicolor/scalable/apps/velnoris.svg",
      "share/mime/packages/velnoris.xml",
      "share/metainfo/org.velnoris.Velnoris.metainfo.xml",
      "share/man/man1/velnoris.1.gz",
      "share/doc/velnoris/copyright",
      "share/doc/velnoris/changelog.gz",
      "etc/velnoris/ports.ini",
  };
  for (const std::string& file : expected) EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
  // The plug-ins and the helper in the library folder, and nothing of the build's own there.
  std::vector<std::string> library;
  for (const auto& entry : fs::recursive_directory_iterator(prefix))
    if (entry.path().parent_path().filename() == "velnoris" && entry.path().parent_path().parent_path().string().find("/lib") != std::string::npos)
      library.push_back(entry.path().filename().string());
  std::sort(library.begin(), library.end());
  EXPECT_EQ(library, (std::vector<std::string>{"Miravel.hwl", "Parlin.hwl", "Parmux.hwl", "Serlin.hwl",
                                               "_Simulation.hwl", "velnoris-hwl-host"}));
  for (const auto& entry : fs::recursive_directory_iterator(stage_->Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name, "portable") << entry.path();
    EXPECT_NE(name, "velnoris.ini") << entry.path();
    EXPECT_NE(name, "Records") << entry.path();
  }
}

TEST_F(Install, TheDesktopFilesPassTheirValidators) {
  const std::string prefix = Prefix();
  const auto desktop = RunCommand("desktop-file-validate '" + prefix + "/share/applications/velnoris.desktop'");
  EXPECT_EQ(desktop.status, 0) << desktop.text;
  EXPECT_EQ(desktop.text, "");
  const auto entry = test_support::ReadBytes(prefix + "/share/applications/velnoris.desktop");
  EXPECT_NE(entry.find("\nExec=velnoris %F\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-velnoris-data;application/x-velnoris-config;\n"), std::string::npos);
  const auto metainfo = RunCommand("appstreamcli validate --no-net '" + prefix + "/share/metainfo/org.velnoris.Velnoris.metainfo.xml'");
  EXPECT_EQ(metainfo.status, 0) << metainfo.text;
  const auto man = RunCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '" + prefix + "/share/man/man1/velnoris.1.gz' 2>&1 >/dev/null");
  EXPECT_EQ(man.text, "");
}

// The data files by their first line, whatever their name; other ".dat" files are not claimed.
TEST_F(Install, TheMimePackageKnowsDataFilesByTheirFirstLine) {
  TempFolder work;
  fs::create_directories(work.PathOf("share/mime/packages"));
  fs::copy_file(Prefix() + "/share/mime/packages/velnoris.xml", work.PathOf("share/mime/packages/velnoris.xml"));
  const auto update = RunCommand("update-mime-database '" + work.PathOf("share/mime") + "'");
  ASSERT_EQ(update.status, 0) << update.text;
  const std::string magic = test_support::ReadBytes(work.PathOf("share/mime/magic"));
  EXPECT_NE(magic.find("application/x-velnoris-data"), std::string::npos);
  EXPECT_NE(magic.find("VELNORIS VER 2.0"), std::string::npos);
  const std::string globs = test_support::ReadBytes(work.PathOf("share/mime/globs2"));
  EXPECT_NE(globs.find("application/x-velnoris-config:*.hwc"), std::string::npos) << globs;
  EXPECT_EQ(globs.find("*.dat"), std::string::npos) << globs;
}

// The installed program run by "nobody", who may write only into a home folder of its own: the
// simulation plug-in of a first start captures, settings and records land in the home's XDG
// folders, and not one byte of the installed tree changes.
TEST_F(Install, ACaptureAsAUserWhoCannotWriteTheInstalledTree) {
  const std::string prefix = Prefix();
  TempFolder home("velnoris_home");
  ::chmod(home.Path().c_str(), 0755);
  ASSERT_EQ(::chown(home.Path().c_str(), test_support::kNobody, test_support::kNobody), 0);
  const auto before = Snapshot(stage_->Path());

  const int failed = test_support::RunWithoutPrivileges([&] {
    test_support::ProcessRequest request = HeadlessRun(prefix, home, "2");
    const auto run = test_support::RunProcess(request);
    if (run.exitCode != 0) return 1;
    if (run.out.find("[_Simulation]") == std::string::npos) return 2;
    if (run.err.find("Impossible") != std::string::npos) return 3;
    request.args = {"--help"};
    const auto help = test_support::RunProcess(request);
    if (help.out.find("Disposition : install\xC3\xA9" "e") == std::string::npos) return 4;
    if (help.out.find("Plugins : " + fs::path(prefix + "/lib").lexically_normal().string()) == std::string::npos) return 5;
    return 0;
  });
  EXPECT_EQ(failed, 0);
  const std::string settings = test_support::ReadBytes(home.PathOf(".config/velnoris/velnoris.ini"));
  EXPECT_NE(settings.find("_Simulation.hwl"), std::string::npos) << settings;
  std::size_t records = 0;
  for (const auto& entry : fs::directory_iterator(home.PathOf(".local/share/velnoris/Records")))
    records += entry.path().extension() == ".dat";
  EXPECT_GE(records, 1u);
  EXPECT_EQ(Snapshot(stage_->Path()), before);
}

// A user's ports.ini in the config folder replaces the system's: the installed hardware plug-in,
// run in the helper process, reads the emulator and the access log it names.
TEST_F(Install, TheUsersPortsFileReachesTheInstalledPlugins) {
  const std::string prefix = Prefix();
  TempFolder home("velnoris_home");
  const std::string config = home.PathOf(".config/velnoris/");
  fs::create_directories(config);
  test_support::WriteBytes(config + "velnoris.ini", "[HWInterface]\r\nPluginFileName=Parlin.hwl\r\n"
                                                   "[Capture]\r\nCaptureInterval=20\r\n");
  const std::string log = home.PathOf("access.log");
  test_support::WriteBytes(config + "ports.ini", "[Ports]\nBackend=emulator\n[Emulator]\nLptStatus=0x78\nLogFile=" + log + "\n");
  for (const auto& entry : fs::recursive_directory_iterator(home.Path()))
    ::chown(entry.path().c_str(), test_support::kNobody, test_support::kNobody);
  ::chown(home.Path().c_str(), test_support::kNobody, test_support::kNobody);
  ::chmod(home.Path().c_str(), 0755);

  const int failed = test_support::RunWithoutPrivileges([&] {
    const test_support::ProcessRequest request = HeadlessRun(prefix, home, "1");
    const auto run = test_support::RunProcess(request);
    if (run.exitCode != 0) return 1;
    return run.out.find("[Parlin]") == std::string::npos ? 2 : 0;
  });
  EXPECT_EQ(failed, 0);
  const std::string accesses = test_support::ReadBytes(log);
  EXPECT_NE(accesses.find("R 0x379 0x78"), std::string::npos) << accesses;
}

}  // namespace
}  // namespace velnoris
