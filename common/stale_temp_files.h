#pragma once
// Temporary files that a write left behind when its process was killed or crashed before the
// rename (see AtomicFileWriter): full-size copies that nothing else would ever remove.
#include <string>

namespace velnoris {

// Removes from folder (ending with "/" or not) every regular file whose name is exactly a
// temporary name of ours, ".<name>.<pid>.<six letters or digits>" with <name> ending in ".ini"
// or ".dat", whose process no longer exists. Anything else, a temporary of a running process
// included, is left alone. Returns how many were removed; a missing folder removes nothing.
int RemoveStaleTempFiles(const std::string& folder);

}  // namespace velnoris
