/*
 * Replaces files through AtomicFileWriter and WriteFileAtomically, then reads the folder back to
 * see what a success or a failure left there. A writer goes through Open, any number of Write
 * calls and Commit, and the target may change only once Commit succeeds. The fixture gives each
 * test a new folder, and Entries exposes a temporary left beside the target. Failures are provoked
 * by folder rights, a file-size limit, a folder in the target's place and small mounted file
 * systems. The umask, the size limit, the signal action and the working folder belong to the whole
 * process, so the tests put them back before checking results.
 */
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/small_file_system.h"
#include "tests/support/unprivileged.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so it needs a writable string; afterwards pattern
    // holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "tst_atomic_file.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    target_ = root_ + "/velnoris.ini";
  }
  void TearDown() override {
    // A test may stop while the folder is still read-only. The owner's rights come back first, as
    // an ordinary user could not delete the entries without them.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }

  // Binary mode keeps CR LF and NUL bytes as they are. A file that cannot be opened reads as an
  // empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  // Every entry of the folder: a temporary left behind shows here.
  std::vector<std::string> Entries(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t ModeOf(const std::string& path) {
    // The zeroed struct makes a failed stat give mode 0. The mask drops the file type and keeps
    // the permission, set-id and sticky bits.
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  std::string root_;
  std::string target_;
};

// Bytes of every value, NUL and CR LF included, long enough to pass the write buffer.
std::string BigContent() {
  std::string s;
  // For i = 65 this appends "65", a NUL, 'A' and CR LF. The low byte of i runs through all 256
  // values many times before the size is reached.
  for (int i = 0; s.size() < 2'600'000; ++i) s += std::to_string(i) + '\0' + static_cast<char>(i & 0xFF) + "\r\n";
  return s;
}

TEST_F(AtomicFile, RoundTripInPiecesOfEverySize) {
  const std::string content = BigContent();
  AtomicFileWriter writer(target_);
  ASSERT_TRUE(writer.Open());
  // Small pieces, a piece larger than the buffer, then the rest.
  std::size_t pos = 0;
  // These pieces add up to 1,504,114 bytes, which leaves more than a million for the last Write.
  for (std::size_t piece : {std::size_t{1}, std::size_t{17}, std::size_t{4096}, std::size_t{1'500'000}}) {
    ASSERT_TRUE(writer.Write(std::string_view(content).substr(pos, piece)));
    pos += piece;
  }
  ASSERT_TRUE(writer.Write(std::string_view(content).substr(pos)));
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(Read(target_), content);
  EXPECT_EQ(Entries(root_), std::vector<std::string>{"velnoris.ini"});
}

TEST_F(AtomicFile, EmptyContent) {
  Put(target_, "old");
  ASSERT_TRUE(WriteFileAtomically(target_, ""));
  EXPECT_EQ(Read(target_), "");
}

TEST_F(AtomicFile, ReplacingKeepsThePermissionBits) {
  Put(target_, "old content");
  fs::permissions(target_, fs::perms(0640), fs::perm_options::replace);
  ASSERT_TRUE(WriteFileAtomically(target_, "new content"));
  EXPECT_EQ(Read(target_), "new content");
  EXPECT_EQ(ModeOf(target_), 0640u);
}

TEST_F(AtomicFile, NewFileTakesTheUmask) {
  // The result is 0666 & ~027 = 0640, the mode a plainly created file would get. The mask is
  // restored before the assertion, which may leave the test early.
  const mode_t old = umask(027);
  const bool ok = WriteFileAtomically(target_, "x");
  umask(old);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ModeOf(target_), 0640u);
}

TEST_F(AtomicFile, MissingFolderFailsAndCreatesNothing) {
  AtomicFileWriter writer(root_ + "/missing/file.dat");
  EXPECT_FALSE(writer.Open());
  // After a failed Open the later calls must return false too, so a caller may check only the last
  // one.
  EXPECT_FALSE(writer.Write("x"));
  EXPECT_FALSE(writer.Commit());
  EXPECT_TRUE(Entries(root_).empty());
}

TEST_F(AtomicFile, UnwritableFolderLeavesTheOldFile) {
  Put(target_, "old content");
  fs::permissions(root_, fs::perms(0555), fs::perm_options::replace);
  // The callback returns 1 when the write succeeds, so 0 means it was refused. Root ignores the
  // folder's permission bits, hence the run without privileges.
  const int failed = test_support::RunWithoutPrivileges(
      [&] { return WriteFileAtomically(target_, "new content") ? 1 : 0; });
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(Read(target_), "old content");
  EXPECT_EQ(Entries(root_), std::vector<std::string>{"velnoris.ini"});
}

TEST_F(AtomicFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
  // A file-size limit makes the writes fail part-way, for every user.
  Put(target_, "old content");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct sigaction ignore {}, previous {};
  // The default action of SIGXFSZ ends the process. With the signal ignored, the write call
  // returns an error that the writer can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit small = saved;
  // Only the soft limit goes down, so it can be raised again without privileges. 64 KiB is far
  // below the 2.6 million bytes written.
  small.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);

  AtomicFileWriter writer(target_);
  const bool opened = writer.Open();
  const std::string content = BigContent();
  const bool written = writer.Write(content);
  const bool committed = writer.Commit();

  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_TRUE(opened);
  // Buffering may delay the error from Write to Commit, so either may be the first to report it;
  // Commit must fail in both cases.
  EXPECT_FALSE(written && committed);
  EXPECT_FALSE(committed);
  EXPECT_FALSE(writer.Write("more"));  // the failure sticks
  EXPECT_EQ(Read(target_), "old content");
  EXPECT_EQ(Entries(root_), std::vector<std::string>{"velnoris.ini"});
}

TEST_F(AtomicFile, FailedRenameLeavesTheTargetAndNoTemporary) {
  // A non-empty folder in the target's place cannot be replaced by a file.
  fs::create_directory(target_);
  Put(target_ + "/inside", "kept");
  EXPECT_FALSE(WriteFileAtomically(target_, "new content"));
  EXPECT_EQ(Read(target_ + "/inside"), "kept");
  EXPECT_EQ(Entries(root_), std::vector<std::string>{"velnoris.ini"});
}

// Each failure keeps the system's reason of the step that failed, for the user's message.
TEST_F(AtomicFile, AFailureTellsTheSystemsReason) {
  test_support::SmallFileSystem full(test_support::SmallFileSystem::Kind::Full);
  test_support::SmallFileSystem readOnly(test_support::SmallFileSystem::Kind::ReadOnly);
  ASSERT_TRUE(full.Mounted()) << full.Error();
  ASSERT_TRUE(readOnly.Mounted()) << readOnly.Error();
  fs::create_directory(target_);
  Put(target_ + "/inside", "kept");
  // An errorNumber of 0 marks a refusal decided without a failed system call; the reason text is
  // then the only explanation.
  struct Case {
    std::string path;
    int errorNumber;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {root_ + "/missing/file.dat", ENOENT, " : le dossier n'existe pas."},
      {full.Path() + "file.dat", ENOSPC, " : le disque est plein."},
      {readOnly.Path() + "file.dat", EROFS, " : le disque est en lecture seule."},
      // A folder in the target's place is refused before any system call fails.
      {target_, 0, " : " + target_ + " n'est pas un fichier ordinaire."}};
  for (const Case& c : cases) {
    AtomicFileWriter writer(c.path);
    // The && chain stops at the first step that fails, whichever it is for this path, so the error
    // read below belongs to that step.
    EXPECT_FALSE(writer.Open() && writer.Write("some content") && writer.Commit()) << c.path;
    EXPECT_EQ(writer.ErrorNumber(), c.errorNumber) << c.path;
    EXPECT_EQ(writer.Reason(), c.reason) << c.path;
    std::string reason;
    EXPECT_FALSE(WriteFileAtomically(c.path, "some content", &reason)) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
  EXPECT_TRUE(full.Entries().empty());
  // The initial text shows that a success empties the reason instead of leaving it untouched.
  std::string reason = "unset";
  EXPECT_TRUE(WriteFileAtomically(root_ + "/fine.dat", "some content", &reason));
  EXPECT_EQ(reason, "");
}

TEST_F(AtomicFile, UncommittedWriterLeavesTheTarget) {
  // An unnamed temporary never shows in the folder; a named one shows until it goes.
  for (const auto& [temporary, entriesWhileWriting] :
       {std::pair{AtomicFileWriter::Temporary::Unnamed, 1u}, std::pair{AtomicFileWriter::Temporary::Named, 2u}}) {
    Put(target_, "old content");
    {
      // The inner block destroys the writer without a Commit, and the destructor has to drop the
      // temporary.
      AtomicFileWriter writer(target_, temporary);
      ASSERT_TRUE(writer.Open());
      ASSERT_TRUE(writer.Write(BigContent()));  // part of it already reached the temporary
      EXPECT_EQ(Entries(root_).size(), entriesWhileWriting);
    }
    EXPECT_EQ(Read(target_), "old content");
    EXPECT_EQ(Entries(root_), std::vector<std::string>{"velnoris.ini"});
  }
}

TEST_F(AtomicFile, WriteBeforeOpenFails) {
  AtomicFileWriter writer(target_);
  EXPECT_FALSE(writer.Write("x"));
  EXPECT_FALSE(writer.Commit());
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(AtomicFile, LinkStaysALinkAndItsFileIsReplaced) {
  const std::string real = root_ + "/real.ini";
  Put(real, "old");
  fs::create_symlink(real, target_);
  // A rename onto the link's own name would turn the link into a plain file, so the write has to
  // reach real.ini behind it.
  ASSERT_TRUE(WriteFileAtomically(target_, "new"));
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(Read(real), "new");
  EXPECT_EQ(Entries(root_), (std::vector<std::string>{"real.ini", "velnoris.ini"}));
}

TEST_F(AtomicFile, RelativePathInTheWorkingFolder) {
  const fs::path previous = fs::current_path();
  fs::current_path(root_);
  // The path has no slash, so the writer must take the working folder as the place for its file.
  const bool ok = WriteFileAtomically("plain.dat", "abc");
  fs::current_path(previous);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Read(root_ + "/plain.dat"), "abc");
}

}  // namespace
}  // namespace velnoris
