/*
 * Writes small files with chosen bytes and modes and checks what ReadPasswordFile makes of them.
 * On success the first line is in password; on refusal the call returns false, empties password
 * and explains itself in problem. The last test runs without privileges, because root can read a
 * file whatever its mode.
 */
#include "publish/password_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace velnoris::publish {
namespace {

using test_support::TempFolder;
using test_support::WriteBytes;

// Sets the mode after writing, since the mode a new file gets depends on the umask.
std::string Protected(const TempFolder& folder, const std::string& name, const std::string& bytes,
                      mode_t mode = 0600) {
  const std::string path = folder.PathOf(name);
  WriteBytes(path, bytes);
  ::chmod(path.c_str(), mode);
  return path;
}

TEST(PasswordFile, TheFirstLineIsThePassword) {
  TempFolder folder;
  const struct {
    const char* bytes;
    const char* password;
  } cases[] = {
      {"s3cret", "s3cret"},
      {"s3cret\n", "s3cret"},
      {"s3cret\r\nsecond line\n", "s3cret"},
      {"with spaces and \xE9\n", "with spaces and \xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string path = Protected(folder, "pw", c.bytes);
    std::string password = "before";
    std::string problem;
    EXPECT_TRUE(ReadPasswordFile(path, password, problem)) << problem;
    EXPECT_EQ(password, c.password);
  }
}

TEST(PasswordFile, RefusesAFileThatDoesNotProtectThePasswordOrHoldsNone) {
  TempFolder folder;
  ASSERT_EQ(::mkdir(folder.PathOf("dir").c_str(), 0700), 0);
  // The first three differ from 0600 by one bit each: group read, others read, group write.
  // "blank" has text only on its second line, which does not count.
  const struct {
    std::string path;
    const char* expected;  // in the problem
  } cases[] = {
      {Protected(folder, "group", "pw\n", 0640), "chmod 600"},
      {Protected(folder, "others", "pw\n", 0604), "chmod 600"},
      {Protected(folder, "writable", "pw\n", 0620), "chmod 600"},
      {Protected(folder, "empty", "", 0600), "ne contient pas"},
      {Protected(folder, "blank", "\nsecond\n", 0600), "ne contient pas"},
      {Protected(folder, "big", std::string(kMaxPasswordFileBytes + 1, 'x'), 0600), "trop grand"},
      {folder.PathOf("missing"), "Impossible de lire"},
      {folder.PathOf("dir"), "n'est pas un fichier ordinaire"},
      {"", "Aucun fichier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Filled beforehand, so a refusal that left the old value in place would be noticed.
    std::string password = "before";
    std::string problem;
    EXPECT_FALSE(ReadPasswordFile(c.path, password, problem));
    EXPECT_TRUE(password.empty());
    EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
    if (!c.path.empty()) {
      EXPECT_NE(problem.find(c.path), std::string::npos) << problem;
    }
  }
}

TEST(PasswordFile, AFileTheUserCannotReadIsTold) {
  TempFolder folder;
  const std::string path = Protected(folder, "root-only", "pw\n", 0600);
  // Lets the other user reach the file, so that the file's own mode is what refuses the read.
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  const int failed = test_support::RunWithoutPrivileges([&] {
    // 0 means all went as expected; 1 is a read that succeeded, 2 a wrong text, 3 a password left
    // filled.
    std::string password;
    std::string problem;
    if (ReadPasswordFile(path, password, problem)) return 1;
    if (problem.find("acc\xE8s refus\xE9") == std::string::npos) return 2;
    return password.empty() ? 0 : 3;
  });
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace velnoris::publish
