#pragma once
// Replaces a file as a whole or not at all: the content goes to a temporary file in the same
// folder, is flushed to disk, then renamed over the target. A crash, a full disk or an
// unwritable folder leaves the old file whole.
#include <string>
#include <string_view>

namespace velnoris {

class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string path);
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

 private:
  bool Prepare();  // flush, sync and permission bits before the rename
  std::string path_;
  std::string tempPath_;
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

// One-shot form of the above; on failure *errorNumber (when given) is the errno of the step
// that failed.
bool WriteFileAtomically(const std::string& path, std::string_view content, int* errorNumber = nullptr);

// The temporary file of a write to `name` by process `pid` is this prefix followed by six
// letters or digits: ".velnoris.ini.4242.a1B2c3" (see RemoveStaleTempFiles).
std::string TempFilePrefix(const std::string& name, long pid);

}  // namespace velnoris
