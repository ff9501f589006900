// Which layout a program folder gives, and where each file then lives.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/file_layout.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace velnoris {
namespace {

using test_support::TempFolder;
using test_support::WriteBytes;

// What is put in the program's folder before the layout is chosen.
enum class Beside { Nothing, Marker, Settings };

// One row of the table: the state of the folder and environment, then the layout and paths
// expected from it.
struct LayoutCase {
  const char* name;
  Beside beside;
  bool readOnlyFolder;
  const char* xdgConfig;  // relative to the test's folder; "" unset; a leading "=" taken as is
  const char* xdgData;
  FileLayoutKind kind;
  const char* settingsFile;  // relative to the folder, "~" for the home folder
  const char* recordsDir;
};

// "xdg/config" becomes a path inside the test's folder, "=cfg" becomes the relative path "cfg",
// and "" stays empty to stand for an unset variable. The parts are joined without a slash, so
// folder must end with one.
std::string Expand(const std::string& text, const std::string& folder) {
  if (text.empty()) return text;
  if (text[0] == '=') return text.substr(1);
  return folder + text;
}

TEST(FileLayout, ChosenByWhatSitsBesideTheProgram) {
  // A marker or a settings file beside the program makes the layout portable, even with XDG
  // folders set. Write access to the folder changes nothing: the first two rows expect the same
  // result.
  const std::vector<LayoutCase> cases = {
      {"writable folder, nothing beside", Beside::Nothing, false, "", "", FileLayoutKind::Installed,
       "home/.config/velnoris/velnoris.ini", "home/.local/share/velnoris/Records/"},
      {"read-only folder, nothing beside", Beside::Nothing, true, "", "", FileLayoutKind::Installed,
       "home/.config/velnoris/velnoris.ini", "home/.local/share/velnoris/Records/"},
      {"marker in a writable folder", Beside::Marker, false, "", "", FileLayoutKind::Portable,
       "bin/velnoris.ini", "bin/Records/"},
      {"marker in a read-only folder", Beside::Marker, true, "xdg/config", "", FileLayoutKind::Portable,
       "bin/velnoris.ini", "bin/Records/"},
      {"existing settings file", Beside::Settings, false, "xdg/config", "xdg/data", FileLayoutKind::Portable,
       "bin/velnoris.ini", "bin/Records/"},
      {"XDG folders set", Beside::Nothing, false, "xdg/config", "xdg/data", FileLayoutKind::Installed,
       "xdg/config/velnoris/velnoris.ini", "xdg/data/velnoris/Records/"},
      {"relative XDG folders are ignored", Beside::Nothing, false, "=cfg", "=data", FileLayoutKind::Installed,
       "home/.config/velnoris/velnoris.ini", "home/.local/share/velnoris/Records/"},
  };
  for (const LayoutCase& c : cases) {
    // A new folder for each row keeps a marker or settings file from deciding the next one.
    TempFolder root;
    const std::string bin = root.PathOf("bin/");
    std::filesystem::create_directories(bin);
    if (c.beside == Beside::Marker) WriteBytes(bin + kPortableMarkerName, "");
    if (c.beside == Beside::Settings) WriteBytes(bin + "velnoris.ini", "[Capture]\n");
    // The rights are removed only after the files are in place, since an ordinary user could not
    // create them afterwards. They come back once the layout is chosen, so that the folder can be
    // cleaned up.
    if (c.readOnlyFolder) ::chmod(bin.c_str(), 0555);

    LayoutInputs inputs;
    inputs.programFile = bin + "velnoris";
    inputs.home = root.PathOf("home");
    inputs.xdgConfigHome = Expand(c.xdgConfig, root.Path());
    inputs.xdgDataHome = Expand(c.xdgData, root.Path());
    // Both paths are relative to the program's folder: from bin/, "../lib" leads to the lib folder
    // next to bin.
    inputs.libraryFromProgram = "../lib/x86_64-linux-gnu/velnoris";
    inputs.iconFromProgram = "../share/icons/hicolor/scalable/apps/velnoris.svg";
    const FileLayout layout = ChooseFileLayout(inputs);
    ::chmod(bin.c_str(), 0755);

    EXPECT_EQ(layout.kind, c.kind) << c.name;
    EXPECT_EQ(layout.programDir, bin) << c.name;
    EXPECT_EQ(layout.settingsFile, root.PathOf(c.settingsFile)) << c.name;
    // The expected folder is the settings path cut after its last slash, as "bin/" from
    // "bin/velnoris.ini". The cut position comes from the actual path, which the check above
    // compares with the expected one.
    EXPECT_EQ(layout.settingsDir, root.PathOf(c.settingsFile).substr(0, layout.settingsFile.rfind('/') + 1)) << c.name;
    EXPECT_EQ(layout.recordsDir, root.PathOf(c.recordsDir)) << c.name;
    // A portable program keeps its libraries and ports file in its own folder. An installed one
    // finds them from the tree around bin/, and without a user's ports file uses the system one.
    if (c.kind == FileLayoutKind::Portable) {
      EXPECT_EQ(layout.libraryDir, bin) << c.name;
      EXPECT_EQ(layout.portsFile, bin + "ports.ini") << c.name;
    } else {
      // Found from the program's folder, ".." resolved: the installed tree can be moved.
      EXPECT_EQ(layout.libraryDir, root.PathOf("lib/x86_64-linux-gnu/velnoris/")) << c.name;
      EXPECT_EQ(layout.systemPortsFile, root.PathOf("etc/velnoris/ports.ini")) << c.name;
      EXPECT_EQ(layout.portsFile, layout.systemPortsFile) << c.name;
      EXPECT_EQ(layout.iconFile, root.PathOf("share/icons/hicolor/scalable/apps/velnoris.svg")) << c.name;
    }
  }
}

TEST(FileLayout, TheUsersPortsFileOverridesTheSystemOne) {
  TempFolder root;
  LayoutInputs inputs;
  inputs.programFile = root.PathOf("bin/velnoris");
  inputs.home = root.PathOf("home");
  // Only the user's ports file is created. The system path is still reported although no file
  // exists there, and the description names it as the one replaced.
  std::filesystem::create_directories(root.PathOf("home/.config/velnoris"));
  WriteBytes(root.PathOf("home/.config/velnoris/ports.ini"), "[Ports]\n");
  const FileLayout layout = ChooseFileLayout(inputs);
  EXPECT_EQ(layout.portsFile, root.PathOf("home/.config/velnoris/ports.ini"));
  EXPECT_EQ(layout.systemPortsFile, root.PathOf("etc/velnoris/ports.ini"));
  EXPECT_NE(DescribeFileLayout(layout).find("remplace " + layout.systemPortsFile), std::string::npos);

  // The variable the plug-ins read wins in either layout.
  inputs.portsVariable = "/srv/bench/ports.ini";
  EXPECT_EQ(ChooseFileLayout(inputs).portsFile, "/srv/bench/ports.ini");
  std::filesystem::create_directories(root.PathOf("bin"));
  // The marker turns the same inputs into a portable layout, so the check below covers the
  // variable in the other layout.
  WriteBytes(root.PathOf("bin/portable"), "");
  EXPECT_EQ(ChooseFileLayout(inputs).portsFile, "/srv/bench/ports.ini");
}

TEST(FileLayout, TheSystemPortsFileOfTheTreeTheProgramSitsIn) {
  // The tree is the folder above bin/, and its etc/ holds the file. Exactly /usr is the exception,
  // as it uses /etc; /tmp/stage/usr is an ordinary tree and keeps its own etc/.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/usr/bin/velnoris", "/etc/velnoris/ports.ini"},
      {"/usr/local/bin/velnoris", "/usr/local/etc/velnoris/ports.ini"},
      {"/opt/velnoris/bin/velnoris", "/opt/velnoris/etc/velnoris/ports.ini"},
      {"/tmp/stage/usr/bin/velnoris", "/tmp/stage/usr/etc/velnoris/ports.ini"},
  };
  for (const auto& [program, ports] : cases) {
    LayoutInputs inputs;
    inputs.programFile = program;
    // With no home folder there is no user's ports file to consider. The programs need not exist
    // either: the result follows from the path.
    inputs.home = "/nonexistent";
    EXPECT_EQ(ChooseFileLayout(inputs).systemPortsFile, ports) << program;
  }
}

TEST(FileLayout, TheDescriptionNamesTheLayoutAndEveryFile) {
  TempFolder root;
  LayoutInputs inputs;
  // The program sits directly in the test's folder, so the marker and the expected files belong
  // there too.
  inputs.programFile = root.PathOf("velnoris");
  WriteBytes(root.PathOf("portable"), "");
  const std::string portable = DescribeFileLayout(ChooseFileLayout(inputs));
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // these words.
  EXPECT_EQ(portable.rfind("Disposition : portable", 0), 0u) << portable;
  for (const char* file : {"velnoris.ini", "Records/", "ports.ini"})
    EXPECT_NE(portable.find(root.PathOf(file)), std::string::npos) << file;
  // With the marker gone the same program counts as installed, and its settings path is then built
  // from the home folder set below.
  std::filesystem::remove(root.PathOf("portable"));
  inputs.home = root.PathOf("h");
  const std::string installed = DescribeFileLayout(ChooseFileLayout(inputs));
  // The literal is split because a hex escape takes every hex digit that follows, and "e" would be
  // read as part of \xE9. The byte is an e acute in Latin-1.
  EXPECT_EQ(installed.rfind("Disposition : install\xE9" "e", 0), 0u) << installed;
  EXPECT_NE(installed.find(root.PathOf("h/.config/velnoris/velnoris.ini")), std::string::npos);
}

// A library folder that someone other than root or its owner could write into is refused in
// the installed layout; the portable layout loads from its own folder whatever its rights.
TEST(FileLayout, AWritableLibraryFolderIsRefusedWhenInstalled) {
  TempFolder root;
  const std::string lib = root.PathOf("lib/");
  std::filesystem::create_directories(lib);
  // The layout is filled by hand, so the check can be tried on one folder without choosing a
  // layout first.
  FileLayout layout;
  layout.kind = FileLayoutKind::Installed;
  layout.libraryDir = lib;
  ::chmod(lib.c_str(), 0755);
  // An empty reason means the folder is accepted; any other text is the refusal, and for an open
  // folder it names the path.
  EXPECT_EQ(UntrustedLibraryFolderReason(layout), "");
  ::chmod(lib.c_str(), 0777);
  EXPECT_NE(UntrustedLibraryFolderReason(layout).find(lib), std::string::npos);
  // A library in it that others may change is refused as well.
  ::chmod(lib.c_str(), 0755);
  // The folder is back to 0755 here, so the refusal below can come only from the file's own 0666
  // mode.
  WriteBytes(lib + "Parlin.hwl", "");
  ::chmod((lib + "Parlin.hwl").c_str(), 0666);
  EXPECT_NE(UntrustedLibraryFolderReason(layout), "");
  ::chmod((lib + "Parlin.hwl").c_str(), 0644);
  EXPECT_EQ(UntrustedLibraryFolderReason(layout), "");
  layout.kind = FileLayoutKind::Portable;
  EXPECT_EQ(UntrustedLibraryFolderReason(layout), "");

  // An ordinary user who owns the folder (a copy of the tree in their home) is refused too.
  layout.kind = FileLayoutKind::Installed;
  ::chmod(root.Path().c_str(), 0755);
  ::chmod(lib.c_str(), 0755);
  // Giving a folder to another user takes root, so the test stops here for anyone else. Mode 0755
  // on both folders lets the unprivileged run reach the library.
  ASSERT_EQ(::chown(lib.c_str(), test_support::kNobody, test_support::kNobody), 0);
  // The callback returns 1 for an empty reason, so the expected 0 means the folder was refused to
  // its own owner.
  EXPECT_EQ(test_support::RunWithoutPrivileges([&layout] {
              return UntrustedLibraryFolderReason(layout).empty() ? 1 : 0;
            }),
            0);
  // Root owns the folder again, and the same unprivileged user must now find it accepted. The
  // callback's values are swapped, so 0 again means the expected answer.
  ASSERT_EQ(::chown(lib.c_str(), 0, 0), 0);
  EXPECT_EQ(test_support::RunWithoutPrivileges([&layout] {
              return UntrustedLibraryFolderReason(layout).empty() ? 0 : 1;
            }),
            0);
}

}  // namespace
}  // namespace velnoris
