/*
 * Checks ReadBoundedFile, which fills a string from a path under a byte limit and returns an
 * outcome, and BoundedReadRefusal, which turns that outcome into the user's message. The first
 * test covers regular files around the limit and paths that don't exist. The second sets up a
 * FIFO, a socket, a folder and an oversized file, adds a device, and puts a time limit on each
 * read, since a plain open of a FIFO waits for a writer.
 */
#include "common/bounded_read.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

using test_support::TempFolder;

constexpr std::size_t kBound = kMaxSettingsFileBytes;

TEST(BoundedReadTest, RegularFilesUpToTheBoundAreReadWhole) {
  TempFolder folder("velnoris_bounded");
  const std::string small = folder.PathOf("small.ini");
  // The length is given because the literal holds a NUL, where a plain conversion would stop.
  ASSERT_TRUE(test_support::WriteBytes(small, std::string("[A]\r\nk=\0v\r\n", 11)));
  // Old content in the output shows whether a read replaces it or appends to it.
  std::string text = "stale";
  EXPECT_EQ(ReadBoundedFile(small, kBound, text), BoundedReadOutcome::Read);
  EXPECT_EQ(text, std::string("[A]\r\nk=\0v\r\n", 11));

  const std::string atBound = folder.PathOf("at_bound.ini");
  ASSERT_TRUE(test_support::MakeSparseFile(atBound, 1000));
  // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999, which also
  // empties the text left by the first read.
  EXPECT_EQ(ReadBoundedFile(atBound, 1000, text), BoundedReadOutcome::Read);
  EXPECT_EQ(text.size(), 1000u);
  EXPECT_EQ(ReadBoundedFile(atBound, 999, text), BoundedReadOutcome::TooLarge);
  EXPECT_TRUE(text.empty());

  EXPECT_EQ(ReadBoundedFile(folder.PathOf("missing.ini"), kBound, text),
            BoundedReadOutcome::Missing);
  // A path that goes through a regular file fails with ENOTDIR, not ENOENT; both must count as
  // Missing.
  EXPECT_EQ(ReadBoundedFile(small + "/below_a_file.ini", kBound, text),
            BoundedReadOutcome::Missing);
}

// Each of these is refused without reading a byte of it, with the user's message.
TEST(BoundedReadTest, AnythingButARegularFileWithinTheBoundIsRefusedAtOnce) {
  TempFolder folder("velnoris_bounded");
  const std::string fifo = folder.PathOf("fifo.ini");
  ASSERT_TRUE(test_support::MakeFifo(fifo));
  const std::string large = folder.PathOf("large.ini");
  // 17 MiB, one above the 16 named in the message; being sparse, it needs hardly any disk space.
  ASSERT_TRUE(test_support::MakeSparseFile(large, 17 << 20));
  const std::string dir = folder.PathOf("folder.ini");
  std::filesystem::create_directory(dir);

  const std::string socketPath = folder.PathOf("socket.ini");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, so that the copy of size() + 1 bytes, with its NUL, fits the fixed array.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const struct {
    std::string path;
    BoundedReadOutcome outcome;
    std::string message;
  } cases[] = {
      {fifo, BoundedReadOutcome::NotRegular, "Le fichier " + fifo + " n'est pas un fichier ordinaire."},
      {"/dev/zero", BoundedReadOutcome::NotRegular,
       "Le fichier /dev/zero n'est pas un fichier ordinaire."},
      {dir, BoundedReadOutcome::NotRegular, "Le fichier " + dir + " n'est pas un fichier ordinaire."},
      {socketPath, BoundedReadOutcome::NotRegular,
       "Le fichier " + socketPath + " n'est pas un fichier ordinaire."},
      {large, BoundedReadOutcome::TooLarge, "Le fichier " + large + " fait plus de 16 Mio."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text;
    // No case expects Read, so a call that never sets the outcome fails the comparison.
    BoundedReadOutcome outcome = BoundedReadOutcome::Read;
    EXPECT_TRUE(test_support::ReturnsWithinASecond(
        [&] { outcome = ReadBoundedFile(c.path, kBound, text); }, fifo));
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(BoundedReadRefusal(outcome, c.path, kBound), c.message);
  }
  ::close(sock);
  // Neither outcome is a refusal, so both give an empty message.
  EXPECT_EQ(BoundedReadRefusal(BoundedReadOutcome::Read, fifo, kBound), "");
  EXPECT_EQ(BoundedReadRefusal(BoundedReadOutcome::Missing, fifo, kBound), "");
}

}  // namespace
}  // namespace velnoris
