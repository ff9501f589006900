#pragma once
// A folder that only this user may enter, for files another user must neither plant nor read
// (the single-instance socket and its lock, when there is no runtime folder of the session).
#include <string>

namespace velnoris {

// Makes `path` such a folder: created with mode 0700 when missing; an entry of this user that
// is no folder (a file, a link) is replaced by one; this user's folder with wider rights is
// narrowed to 0700 and whatever other users put in it meanwhile is removed. False when it cannot
// be made private: another user's entry under that name (in a shared folder such as /tmp it
// cannot be removed) or a system failure. The folder must then not be used.
bool EnsurePrivateFolder(const std::string& path);

}  // namespace velnoris
