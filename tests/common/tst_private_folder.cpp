// A folder only this user may enter, whatever another user left under its name first.
#include "common/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using test_support::RunWithoutPrivileges;

// A shared sticky folder as /tmp, that user "nobody" may write to.
class PrivateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(folder_.Path(), fs::perms(01777), fs::perm_options::replace);
  }
  static bool AsNobody(const std::function<bool()>& body) {
    return RunWithoutPrivileges([&] { return body() ? 0 : 1; }) == 0;
  }
  static struct stat Lstat(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
  }
  static bool IsPrivate(const std::string& path) {
    const struct stat info = Lstat(path);
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
  }

  test_support::TempFolder folder_{"tst_private_folder"};
  const std::string path_ = folder_.PathOf("velnoris-0");
};

TEST_F(PrivateFolder, IsCreatedForThisUserOnly) {
  const mode_t saved = ::umask(0);  // a lax umask does not widen it
  const bool ok = EnsurePrivateFolder(path_);
  ::umask(saved);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(IsPrivate(path_));
  EXPECT_TRUE(EnsurePrivateFolder(path_));  // found again as it is
  EXPECT_TRUE(IsPrivate(path_));
}

// Whatever this user has under the name becomes the private folder.
TEST_F(PrivateFolder, ThisUsersOwnEntryIsMadePrivate) {
  struct Case {
    const char* what;
    std::function<bool()> make;
  };
  const std::string outside = folder_.PathOf("outside");
  ASSERT_TRUE(fs::create_directory(outside));
  const std::vector<Case> cases = {
      {"a file", [&] { return test_support::WriteBytes(path_, "x"); }},
      {"a link to a folder", [&] { return ::symlink(outside.c_str(), path_.c_str()) == 0; }},
      {"a folder open to all, with another user's socket name planted in it",
       [&] {
         return ::mkdir(path_.c_str(), 0777) == 0 && ::chmod(path_.c_str(), 0777) == 0 &&
                AsNobody([&] { return test_support::WriteBytes(path_ + "/instance.lock", "4242"); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.make());
    EXPECT_TRUE(EnsurePrivateFolder(path_));
    EXPECT_TRUE(IsPrivate(path_));
    EXPECT_TRUE(fs::is_empty(path_));
    EXPECT_TRUE(fs::is_directory(outside));
    fs::remove_all(path_);
  }
}

// Another user's entry under the name in a shared folder cannot be removed: refused, unused.
TEST_F(PrivateFolder, AnotherUsersEntryIsRefused) {
  struct Case {
    const char* what;
    std::function<bool()> plant;
  };
  const std::string outside = folder_.PathOf("outside");
  ASSERT_TRUE(fs::create_directory(outside));
  const std::vector<Case> cases = {
      {"a folder", [&] { return ::mkdir(path_.c_str(), 0700) == 0; }},
      {"a folder open to all", [&] { return ::mkdir(path_.c_str(), 0777) == 0 && ::chmod(path_.c_str(), 0777) == 0; }},
      {"a file", [&] { return test_support::WriteBytes(path_, "x"); }},
      {"a link to this user's folder", [&] { return ::symlink(outside.c_str(), path_.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(AsNobody(c.plant));
    EXPECT_FALSE(EnsurePrivateFolder(path_));
    EXPECT_EQ(Lstat(path_).st_uid, test_support::kNobody);
    fs::remove_all(path_);
  }
}

}  // namespace
}  // namespace velnoris
