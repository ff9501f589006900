/*
 * Checks the path helpers: splitting names, changing extensions, testing existence, creating
 * folders, finding the running program and converting paths for display texts. The functions that
 * work on text alone run on literal paths, with Windows and POSIX separators mixed. Tests that
 * touch the disk use a fixture that makes a fresh folder before each test, gathers the messages
 * ForceFolderPath passes to its callback, and deletes the folder afterwards.
 */
#include "common/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velnoris {
namespace {

namespace fs = std::filesystem;

struct NameCase {
  const char* path;
  const char* fileName;
  const char* withoutExt;
  const char* folder;
};

// In each row folder and fileName joined give back the path, so the folder keeps its final
// separator or drive colon. The extension starts at the last dot of the file name only:
// archive.tar.gz loses just .gz, and the dot in /a.b/noext does not count.
TEST(Paths, FileNameParts) {
  const NameCase cases[] = {
      {"C:\\Acquisition\\_Simulation.hwl", "_Simulation.hwl", "_Simulation", "C:\\Acquisition\\"},
      {"/opt/velnoris/Miravel.hwl", "Miravel.hwl", "Miravel", "/opt/velnoris/"},
      {"C:Parlin.hwl", "Parlin.hwl", "Parlin", "C:"},
      {"plain.hwl", "plain.hwl", "plain", ""},
      {"mixed/dir\\x.dat", "x.dat", "x", "mixed/dir\\"},
      {"/tmp/a:b.dat", "a:b.dat", "a:b", "/tmp/"},  // only a drive colon separates
      {"archive.tar.gz", "archive.tar.gz", "archive.tar", ""},
      {"/a.b/noext", "noext", "noext", "/a.b/"},
      {"/folder/", "", "", "/folder/"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.fileName) << c.path;
    EXPECT_EQ(ExtractFileNameWithoutExt(c.path), c.withoutExt) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
  }
}

// The new extension brings its own dot. It replaces only the last one, is appended when the name
// has none, and an empty one removes the old extension with its dot.
TEST(Paths, ChangeFileExt) {
  EXPECT_EQ(ChangeFileExt("/x/velnoris", ".ini"), "/x/velnoris.ini");
  EXPECT_EQ(ChangeFileExt("/x/a.b.c", ".ini"), "/x/a.b.ini");
  EXPECT_EQ(ChangeFileExt("/x.d/y", ".ini"), "/x.d/y.ini");
  EXPECT_EQ(ChangeFileExt("C:\\x\\Prog.exe", ".ini"), "C:\\x\\Prog.ini");
  EXPECT_EQ(ChangeFileExt("/x/file.dat", ""), "/x/file");
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters in place, so the pattern must be a
    // modifiable string, and root_ is set only after the call.
    std::string pattern = (fs::temp_directory_path() / "tst_paths.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Collects the messages shown by ForceFolderPath.
  std::vector<std::string> messages_;
  // The callback holds a pointer to the fixture, so it must not outlive the test.
  std::function<void(const std::string&)> Collect() {
    return [this](const std::string& text) { messages_.push_back(text); };
  }
  std::string root_;
};

TEST_F(TempFolder, ExistenceTests) {
  const std::string file = root_ + "/file.dat";
  // The temporary stream closes at the end of this statement, so the file is written before the
  // checks.
  std::ofstream(file) << "x";
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_TRUE(DirectoryExists(root_));
  EXPECT_FALSE(FileExists(root_));
  EXPECT_FALSE(FileExists(root_ + "/missing"));
  EXPECT_FALSE(DirectoryExists(root_ + "/missing"));
  // A symbolic link counts as what it points to, here a regular file.
  fs::create_symlink(file, root_ + "/link");
  EXPECT_TRUE(FileExists(root_ + "/link"));
}

TEST_F(TempFolder, CreatesNestedFolders) {
  const std::string path = root_ + "/a/b/c";
  EXPECT_TRUE(ForceFolderPath(path, Collect()));
  EXPECT_TRUE(DirectoryExists(root_ + "/a/b"));
  EXPECT_TRUE(DirectoryExists(path));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(TempFolder, AcceptsExistingFoldersAndFinalSeparator) {
  const std::string records = root_ + "/Records/";
  EXPECT_TRUE(ForceFolderPath(records, Collect()));
  EXPECT_TRUE(DirectoryExists(records));
  // Repeating the call on a folder that now exists must succeed without a message.
  EXPECT_TRUE(ForceFolderPath(records, Collect()));
  EXPECT_TRUE(ForceFolderPath(root_, Collect()));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(TempFolder, FailsUnderAFileWithItsMessage) {
  const std::string file = root_ + "/plain";
  std::ofstream(file) << "x";
  EXPECT_FALSE(ForceFolderPath(file + "/sub/deeper", Collect()));
  ASSERT_EQ(messages_.size(), 1u);  // stops at the first failure
  // The message names the plain file, the level that blocks the path, and not the deeper folder
  // asked for. The bytes are cp1252, and the literal is split after the first \xE9 because the
  // following e would be read as another hexadecimal digit.
  EXPECT_EQ(messages_[0], "Impossible de cr\xE9" "er le r\xE9" "pertoire \"" + file + "\"");
  EXPECT_FALSE(fs::exists(file + "/sub"));
}

TEST_F(TempFolder, FailureWithoutMessageCallbackAndThrowingCallback) {
  const std::string file = root_ + "/plain";
  std::ofstream(file) << "x";
  EXPECT_FALSE(ForceFolderPath(file + "/sub", nullptr));
  // An exception from the callback must not escape; the call still returns false.
  EXPECT_FALSE(ForceFolderPath(file + "/sub", [](const std::string&) { throw std::runtime_error("box"); }));
}

TEST(Paths, ProgramFilePathIsThisTest) {
  const std::string self = ProgramFilePath();
  // Ties the test to its executable name, so renaming the build target means changing this text.
  EXPECT_EQ(ExtractFileName(self), "tst_paths");
  EXPECT_TRUE(FileExists(self));
}

}  // namespace
}  // namespace velnoris

namespace velnoris {
namespace {

// The system's names are UTF-8; the program's texts are cp1252.
TEST(Paths, PathsInTextsAreConvertedFromTheSystemsEncoding) {
  // ASCII bytes are the same in both encodings, so such a path comes back unchanged.
  EXPECT_EQ(PathForText("/tmp/mesure.dat"), "/tmp/mesure.dat");
  EXPECT_EQ(PathForText("/home/l\xC3\xA9" "a/donn\xC3\xA9" "es.dat"), "/home/l\xE9" "a/donn\xE9" "es.dat");
  EXPECT_EQ(PathForText("/tmp/\xE2\x82\xAC.dat"), "/tmp/\x80.dat");      // the euro sign
  EXPECT_EQ(PathForText("/tmp/\xE6\x97\xA5.dat"), "/tmp/?.dat");         // no cp1252 byte
  EXPECT_EQ(PathForText("/tmp/d\xE9j\xE0.dat"), "/tmp/d\xE9j\xE0.dat");  // not UTF-8: kept
}

}  // namespace
}  // namespace velnoris
