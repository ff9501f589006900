// `cpack -G DEB` of this build: a package whose dependencies come from its binaries, with its
// copyright, changelog and configuration file, that lintian reports no error in.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/install/install_support.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using test_support::RunCommand;
using test_support::TempFolder;

TEST(DebianPackage, BuiltCompleteAndAcceptedByLintian) {
  // The cpack path and the build folder are macros that expand to string literals, joined to their
  // neighbours when this is compiled. A cpack without the DEB generator skips the test instead of
  // failing it.
  const auto generators = RunCommand("'" VELNORIS_CPACK "' --help");
  if (generators.text.find("DEB ") == std::string::npos) GTEST_SKIP() << "cpack has no DEB generator";

  TempFolder out("velnoris_deb");
  // Both the working folder and the output folder are the temporary one, which keeps the package
  // out of the build tree and lets the search below find it there.
  const auto pack = RunCommand("cd '" + out.Path() + "' && '" VELNORIS_CPACK "' -G DEB --config '" VELNORIS_BUILD_DIR
                               "/CPackConfig.cmake' -B '" + out.Path() + "'");
  ASSERT_EQ(pack.status, 0) << pack.text;
  std::string deb;
  for (const auto& entry : fs::directory_iterator(out.Path()))
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  ASSERT_FALSE(deb.empty()) << pack.text;
  // Debian names a package file name_version_architecture; the last part depends on the machine
  // and is left unchecked.
  EXPECT_EQ(fs::path(deb).filename().string().rfind("velnoris_2.0.0.7_", 0), 0u) << deb;

  const auto control = RunCommand("dpkg-deb --field '" + deb + "' Depends");
  for (const char* library : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libqt6network6", "libc6", "libstdc++6"})
    EXPECT_NE(control.text.find(library), std::string::npos) << library << " in " << control.text;
  const auto files = RunCommand("dpkg-deb --contents '" + deb + "'");
  // Entries without a leading "./usr" leave out the library folder, whose path can differ between
  // architectures.
  for (const char* file : {"./usr/bin/velnoris", "/velnoris/_Simulation.hwl", "/velnoris/velnoris-hwl-host",
                           "./usr/share/applications/velnoris.desktop", "./usr/share/doc/velnoris/copyright",
                           "./usr/share/doc/velnoris/changelog.gz", "./usr/share/man/man1/velnoris.1.gz",
                           "./etc/velnoris/ports.ini", "./usr/share/mime/packages/velnoris.xml"})
    EXPECT_NE(files.text.find(file), std::string::npos) << file << " in " << files.text;
  EXPECT_EQ(files.text.find("/usr/local"), std::string::npos) << files.text;
  const auto conffiles = RunCommand("dpkg-deb --ctrl-tarfile '" + deb + "' | tar -xOf - ./conffiles");
  // Compared whole, so a second configuration file would fail here too.
  EXPECT_EQ(conffiles.text, "/etc/velnoris/ports.ini\n");

  const auto lintian = RunCommand("lintian --no-cfg '" + deb + "'");
  // An error line begins with "E: ". This finds one after a line break; the next check covers the
  // very first line.
  EXPECT_EQ(lintian.text.find("\nE: "), std::string::npos) << lintian.text;
  EXPECT_NE(lintian.text.rfind("E: ", 0), 0u) << lintian.text;
  EXPECT_LT(lintian.status, 2) << lintian.text;  // 1: warnings only
}

}  // namespace
}  // namespace velnoris
