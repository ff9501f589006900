// What a replacing write may land in, through the one writer every save and export uses: links
// as open() follows them, regular files only, never a read-only one; and an unnamed temporary
// that a killed write never leaves behind.
#include "common/write_target.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::RunWithoutPrivileges;
using test_support::WriteBytes;

// A folder tree that user "nobody" may enter: a victim's file in `home`, a shared sticky folder
// that everyone may write to (as /tmp), and a plain folder that everyone may write to.
class WriteTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(folder_.Path(), fs::perms(0755), fs::perm_options::replace);
    for (const char* name : {"home", "shared", "open"}) fs::create_directory(folder_.PathOf(name));
    fs::permissions(folder_.PathOf("shared"), fs::perms(01777), fs::perm_options::replace);
    fs::permissions(folder_.PathOf("open"), fs::perms(0777), fs::perm_options::replace);
    ASSERT_TRUE(WriteBytes(victim_, "victim's own"));
  }

  // Every entry of a folder, a temporary left behind included.
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A link made by user "nobody".
  static bool PlantLinkAsNobody(const std::string& to, const std::string& link) {
    return RunWithoutPrivileges([&] { return ::symlink(to.c_str(), link.c_str()) == 0 ? 0 : 1; }) == 0;
  }
  static bool IsLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

  test_support::TempFolder folder_{"tst_write_target"};
  const std::string victim_ = folder_.PathOf("home/bashrc");
};

TEST_F(WriteTarget, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  struct Case {
    const char* what;
    std::function<bool(const std::string& link)> plant;
    std::string named;  // the link the refusal names ("" : the written path itself)
  };
  const std::string shared = folder_.PathOf("shared/");
  const std::vector<Case> cases = {
      {"nobody's link straight to the victim's file",
       [&](const std::string& link) { return PlantLinkAsNobody(victim_, link); }, ""},
      {"the user's own link to nobody's link",
       [&](const std::string& link) {
         return PlantLinkAsNobody(victim_, shared + "hop") && ::symlink((shared + "hop").c_str(), link.c_str()) == 0;
       },
       shared + "hop"},
      {"nobody's relative link",
       [&](const std::string& link) { return PlantLinkAsNobody("../home/bashrc", link); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = shared + "report.csv";
    ASSERT_TRUE(c.plant(link));
    std::string refusal;
    EXPECT_FALSE(WriteFileAtomically(link, "attacker's choice", &refusal));
    EXPECT_EQ(ReadBytes(victim_), "victim's own");
    EXPECT_TRUE(IsLink(link));
    const std::string subject = c.named.empty() ? "le lien symbolique" : "le lien symbolique " + c.named;
    EXPECT_EQ(refusal, " : " + subject +
                           " appartient \xE0 un autre utilisateur dans un dossier partag\xE9 ; il n'est pas suivi.");
    EXPECT_EQ(Entries(folder_.PathOf("home")), std::vector<std::string>{"bashrc"});
    fs::remove(link);
    fs::remove(shared + "hop");
  }
}

// Where open() follows the link, the write follows it and the link stays.
TEST_F(WriteTarget, LinksThatOpenFollowsAreFollowed) {
  struct Case {
    const char* what;
    std::string folder;
    std::function<bool(const std::string& link)> plant;
  };
  const std::vector<Case> cases = {
      {"the user's own link in the shared folder", "shared",
       [&](const std::string& link) { return ::symlink(victim_.c_str(), link.c_str()) == 0; }},
      {"another user's link in a folder everyone may write to but not sticky", "open",
       [&](const std::string& link) { return PlantLinkAsNobody(victim_, link); }},
      {"a relative link", "open",
       [&](const std::string& link) { return ::symlink("../home/bashrc", link.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(victim_, "old"));
    const std::string link = folder_.PathOf(c.folder + "/report.csv");
    ASSERT_TRUE(c.plant(link));
    std::string refusal;
    EXPECT_TRUE(WriteFileAtomically(link, "new", &refusal)) << refusal;
    EXPECT_EQ(ReadBytes(victim_), "new");
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(Entries(folder_.PathOf("home")), std::vector<std::string>{"bashrc"});
    fs::remove(link);
  }
}

// A sticky folder of the link's owner: the kernel follows links there, so does the writer.
TEST_F(WriteTarget, ALinkOfTheSharedFoldersOwnerIsFollowed) {
  const std::string owned = folder_.PathOf("owned");
  fs::create_directory(owned);
  fs::permissions(owned, fs::perms(01777), fs::perm_options::replace);
  ASSERT_EQ(::chown(owned.c_str(), test_support::kNobody, test_support::kNobody), 0);
  ASSERT_TRUE(PlantLinkAsNobody(victim_, owned + "/report.csv"));
  EXPECT_TRUE(WriteFileAtomically(owned + "/report.csv", "new"));
  EXPECT_EQ(ReadBytes(victim_), "new");
}

// A link with no file behind it creates that file, as open(O_CREAT) does.
TEST_F(WriteTarget, ADanglingLinkCreatesItsFile) {
  const std::string link = folder_.PathOf("open/report.csv");
  ASSERT_EQ(::symlink(folder_.PathOf("home/new.csv").c_str(), link.c_str()), 0);
  EXPECT_TRUE(WriteFileAtomically(link, "new"));
  EXPECT_EQ(ReadBytes(folder_.PathOf("home/new.csv")), "new");
  EXPECT_TRUE(IsLink(link));
}

TEST_F(WriteTarget, OnlyARegularFileIsReplaced) {
  struct Case {
    const char* name;
    std::function<bool(const std::string& path)> make;
    mode_t type;
  };
  const std::vector<Case> cases = {
      {"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0666) == 0; }, S_IFIFO},
      {"null", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, S_IFCHR},
      {"folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; }, S_IFDIR},
      {"socket",
       [](const std::string& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         p.copy(address.sun_path, sizeof address.sun_path - 1);
         const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return ok;
       },
       S_IFSOCK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.PathOf(std::string("home/") + c.name);
    ASSERT_TRUE(c.make(path));
    const std::string link = folder_.PathOf(std::string("home/link-to-") + c.name);
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    for (const std::string& written : {path, link}) {
      std::string refusal;
      EXPECT_FALSE(WriteFileAtomically(written, "data", &refusal));
      EXPECT_EQ(refusal, " : " + path + " n'est pas un fichier ordinaire.");
      struct stat info {};
      ASSERT_EQ(::lstat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & S_IFMT, c.type);
    }
    EXPECT_TRUE(IsLink(link));
  }
  EXPECT_EQ(Entries(folder_.PathOf("home")).size(), 1u + 2 * cases.size());
}

TEST_F(WriteTarget, AReadOnlyFileIsNotReplaced) {
  // No write bit for anyone: refused to the superuser too.
  ASSERT_TRUE(WriteBytes(victim_, "[Values]\r\n"));
  fs::permissions(victim_, fs::perms(0444), fs::perm_options::replace);
  std::string refusal;
  EXPECT_FALSE(WriteFileAtomically(victim_, "new", &refusal));
  EXPECT_EQ(refusal, " : le fichier " + victim_ + " est en lecture seule.");
  EXPECT_EQ(ReadBytes(victim_), "[Values]\r\n");
  EXPECT_EQ(fs::status(victim_).permissions(), fs::perms(0444));

  // Another user's file in a folder this user may write to: read-only to this user.
  const std::string others = folder_.PathOf("open/settings.ini");
  ASSERT_TRUE(WriteBytes(others, "root's"));
  fs::permissions(others, fs::perms(0644), fs::perm_options::replace);
  const int failed = RunWithoutPrivileges([&] {
    std::string asNobody;
    if (WriteFileAtomically(others, "nobody's", &asNobody)) return 1;
    return asNobody == " : le fichier " + others + " est en lecture seule." ? 0 : 2;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(ReadBytes(others), "root's");
  EXPECT_EQ(Entries(folder_.PathOf("open")), std::vector<std::string>{"settings.ini"});
}

// What stands at the target is looked at again when the content has been written.
TEST_F(WriteTarget, ATargetThatBecameAFifoMeanwhileIsNotReplaced) {
  const std::string path = folder_.PathOf("home/out.csv");
  AtomicFileWriter writer(path);
  ASSERT_TRUE(writer.Open());
  ASSERT_TRUE(writer.Write("data"));
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(writer.Commit());
  EXPECT_EQ(writer.Refusal(), " : " + path + " n'est pas un fichier ordinaire.");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path)));
}

// A write killed before its commit leaves the old file and no temporary at all.
TEST_F(WriteTarget, AKilledWriteLeavesNoTemporary) {
  const std::string target = folder_.PathOf("home/data.dat");
  ASSERT_TRUE(WriteBytes(target, "old"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    AtomicFileWriter writer(target);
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
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(byte, '1');
  EXPECT_EQ(Entries(folder_.PathOf("home")), (std::vector<std::string>{"bashrc", "data.dat"}));
  EXPECT_EQ(ReadBytes(target), "old");
}

// The unnamed temporary of a write that never replaces gets the target's name when it is free,
// and another one when it was taken.
TEST_F(WriteTarget, AnUnnamedTemporaryCommitsWithoutReplacing) {
  const std::string taken = folder_.PathOf("home/0001.dat");
  const std::string free = folder_.PathOf("home/0002.dat");
  ASSERT_TRUE(WriteBytes(taken, "first"));
  AtomicFileWriter writer(taken);
  ASSERT_TRUE(writer.Open());
  ASSERT_TRUE(writer.Write("second"));
  EXPECT_EQ(writer.CommitWithoutReplacing(), AtomicFileWriter::CommitResult::TargetExists);
  writer.Retarget(free);
  EXPECT_EQ(writer.CommitWithoutReplacing(), AtomicFileWriter::CommitResult::Done);
  EXPECT_EQ(ReadBytes(taken), "first");
  EXPECT_EQ(ReadBytes(free), "second");
  EXPECT_EQ(Entries(folder_.PathOf("home")), (std::vector<std::string>{"0001.dat", "0002.dat", "bashrc"}));
}

}  // namespace
}  // namespace velnoris
