#pragma once
// Where a write that replaces a file may go. A link is followed only where open() would follow
// it for this user (the kernel's rule for shared sticky folders such as /tmp: a link owned by
// another user is not followed, unless that user owns the folder too), and only a regular file
// that this user may write is replaced: never a FIFO, a device, a folder or a read-only file.
#include <string>

namespace velnoris {

// The file a write to `path` lands in: `path` itself, or where its links lead. False when the
// write must not happen: `refusal` then holds the reason as a phrase to follow the caller's
// message (" : <reason>.", cp1252), or is empty for a system failure (errno tells which).
bool ResolveWriteTarget(const std::string& path, std::string& target, std::string& refusal);

// Whether what stands at `target` (already resolved) may be replaced: nothing, or a regular file
// this user may write. False with `refusal` set otherwise; errno for a system failure.
bool MayReplaceTarget(const std::string& target, std::string& refusal);

}  // namespace velnoris
