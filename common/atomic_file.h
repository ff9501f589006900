#pragma once
// Replaces a file as a whole or not at all: the content goes to a temporary file in the same
// folder, is flushed to disk, then renamed over the target. A crash, a full disk or an
// unwritable folder leaves the old file whole. Where the file system allows, the temporary has
// no name until the commit (O_TMPFILE), so a process killed while writing leaves nothing
// behind. A link is followed only where open() would follow it, and only a regular file this
// user may write is replaced (common/write_target.h); a refused target is said by Refusal().
#include <string>
#include <string_view>

namespace velnoris {

class AtomicFileWriter {
 public:
  // Unnamed: the temporary gets a name only at the commit, where the file system can do so.
  // Named: it has one from the start (as on a file system without unnamed files).
  enum class Temporary { Unnamed, Named };
  explicit AtomicFileWriter(std::string path, Temporary temporary = Temporary::Unnamed);
  ~AtomicFileWriter();  // removes the temporary file when Commit did not succeed
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file; false when it cannot be created.
  bool Open();
  // Buffered; false once any write has failed (the failure sticks).
  bool Write(std::string_view bytes);
  // Flushes, syncs, renames over the target (keeping an existing target's permission bits);
  // false on any failure, the target then unchanged.
  bool Commit();

  enum class CommitResult { Done, TargetExists, Failed };
  // As Commit, but never replaces: when an entry of the target's name exists (a file, a folder,
  // anything), TargetExists is returned and the temporary file is kept, so that Retarget can
  // name another target in the same folder and the commit be tried again.
  CommitResult CommitWithoutReplacing();
  void Retarget(std::string path) { path_ = std::move(path); }

  // The errno of the first failed step (0 while nothing failed), for the user's message.
  int ErrorNumber() const { return errorNumber_; }
  // Why Open or Commit refused the target (another user's link in a shared folder, not a
  // regular file, read-only), as a phrase for the end of the caller's message:
  // " : <reason>." in cp1252. Empty when nothing was refused (a failure of the system).
  const std::string& Refusal() const { return refusal_; }
  // Why the write failed, as the same phrase: the refusal, else the system's reason (a full
  // disk, a missing folder...); empty while nothing failed.
  std::string Reason() const;

 private:
  bool Prepare();  // flush, sync and permission bits before the rename
  bool OpenNamed(const std::string& folder, const std::string& name);
  bool LinkUnnamed(const std::string& name);  // gives the unnamed temporary `name`
  bool NameTemporary();  // an unnamed temporary gets its name beside the target
  void CloseFile();
  std::string path_;
  std::string tempPath_;  // empty while the temporary has no name
  std::string refusal_;
  bool unnamed_ = false;  // fd_ is an O_TMPFILE file
  Temporary temporary_;
  std::string buffer_;
  int fd_ = -1;
  bool failed_ = false;
  bool committed_ = false;
  bool prepared_ = false;
  int errorNumber_ = 0;
  void NoteError();  // keeps errno of the first failure
  void Abandon();  // the temporary file goes, the writer has failed
  bool FlushBuffer();
};

// One-shot form of the above; `reason`, when given, receives the writer's Reason().
bool WriteFileAtomically(const std::string& path, std::string_view content,
                         std::string* reason = nullptr);

// The temporary file of a write to `name` by process `pid` is this prefix followed by six
// letters or digits: ".velnoris.ini.4242.a1B2c3" (see RemoveStaleTempFiles).
std::string TempFilePrefix(const std::string& name, long pid);

}  // namespace velnoris
