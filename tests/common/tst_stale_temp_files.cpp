#include "common/stale_temp_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// The id of a process that has ended: a child that exits at once, reaped.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void Touch(const std::string& path) { ASSERT_TRUE(test_support::WriteBytes(path, "partial")); }

TEST(StaleTempFiles, OnlyOurTemporariesOfEndedProcessesAreRemoved) {
  TempFolder folder("velnoris_stale");
  const std::string dead = std::to_string(EndedProcess());
  const std::string own = std::to_string(::getpid());
  const std::vector<std::string> stale = {
      ".velnoris.ini." + dead + ".a1B2c3",
      ".21_12_2026_0001.dat." + dead + ".ZZZZZZ",
      ".r\xE9sultats 2.dat." + dead + ".000000",
  };
  const std::vector<std::string> kept = {
      ".velnoris.ini." + own + ".a1B2c3",        // this process is writing it
      ".velnoris.ini.1.a1B2c3",                  // init never ends
      ".velnoris.ini.AbC123",                    // no process id: whose is it?
      ".velnoris.ini." + dead + ".a1B2c",        // five random letters
      ".velnoris.ini." + dead + ".a1B2c34",      // seven
      ".velnoris.ini." + dead + ".a1-2c3",
      ".velnoris.ini.0" + dead + ".a1B2c3",      // a leading zero: not printed by us
      ".velnoris.ini.." + dead + ".a1B2c3",
      ".velnoris.ini.-" + dead + ".a1B2c3",
      ".velnoris.ini.0.a1B2c3",
      ".velnoris.ini." + dead + "a1B2c3",
      "velnoris.ini." + dead + ".a1B2c3",        // no leading dot
      ".notes.txt." + dead + ".a1B2c3",          // not a name we write
      ".ini." + dead + ".a1B2c3",
      ".velnoris.INI." + dead + ".a1B2c3",
      ".velnoris.ini." + dead + ".a1B2c3.bak",
      "velnoris.ini",
      "21_12_2026_0001.dat",
  };
  for (const std::string& name : stale) Touch(folder.PathOf(name));
  for (const std::string& name : kept) Touch(folder.PathOf(name));
  // Names of ours that are no regular file are no leftover of a write either.
  const std::string dirLike = ".21_12_2026_0002.dat." + dead + ".qwerty";
  fs::create_directory(folder.PathOf(dirLike));
  const std::string linkLike = ".21_12_2026_0003.dat." + dead + ".qwerty";
  fs::create_symlink(folder.PathOf("velnoris.ini"), folder.PathOf(linkLike));

  EXPECT_EQ(RemoveStaleTempFiles(folder.Path()), static_cast<int>(stale.size()));
  std::vector<std::string> expected = kept;
  expected.push_back(dirLike);
  expected.push_back(linkLike);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(folder.Path()), expected);
  // The folder without its final "/" works alike; nothing is left to remove.
  EXPECT_EQ(RemoveStaleTempFiles(folder.Path().substr(0, folder.Path().size() - 1)), 0);
  EXPECT_EQ(RemoveStaleTempFiles(folder.PathOf("missing")), 0);
}

// A write in progress carries this process's id and survives a clean-up run meanwhile (a named
// temporary, as on a file system without unnamed files).
TEST(StaleTempFiles, AWriteInProgressIsNamedAfterItsProcessAndKept) {
  TempFolder folder("velnoris_stale");
  const std::string target = folder.PathOf("21_12_2026_0001.dat");
  AtomicFileWriter writer(target, AtomicFileWriter::Temporary::Named);
  ASSERT_TRUE(writer.Open());
  ASSERT_TRUE(writer.Write("VELNORIS VER 2.0\r\n"));
  const std::vector<std::string> during = Entries(folder.Path());
  ASSERT_EQ(during.size(), 1u);
  const std::string prefix = TempFilePrefix("21_12_2026_0001.dat", ::getpid());
  EXPECT_EQ(during[0].rfind(prefix, 0), 0u) << during[0];
  EXPECT_EQ(during[0].size(), prefix.size() + 6) << during[0];
  EXPECT_EQ(RemoveStaleTempFiles(folder.Path()), 0);
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"21_12_2026_0001.dat"});
  EXPECT_EQ(test_support::ReadBytes(target), "VELNORIS VER 2.0\r\n");
}

// A process killed in the middle of a write leaves its named temporary; the next start removes it.
TEST(StaleTempFiles, TheTemporaryOfAKilledWriterIsRemoved) {
  TempFolder folder("velnoris_stale");
  const std::string target = folder.PathOf("velnoris.ini");
  ASSERT_TRUE(test_support::WriteBytes(target, "[Values]\r\n"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    AtomicFileWriter writer(target, AtomicFileWriter::Temporary::Named);
    const bool opened = writer.Open() && writer.Write(std::string(3 << 20, 'x'));
    const char byte = opened ? '1' : '0';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::pause();  // killed here, before the commit
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, '1');
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(Entries(folder.Path()).size(), 2u);

  EXPECT_EQ(RemoveStaleTempFiles(folder.Path()), 1);
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"velnoris.ini"});
  EXPECT_EQ(test_support::ReadBytes(target), "[Values]\r\n");
}

}  // namespace
}  // namespace velnoris
