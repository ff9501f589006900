#pragma once
// The broker password lives only in a file the user protects: the settings name the file,
// never the password. The file's first line is the password (without its line end).
#include <string>

namespace velnoris::publish {

// Bytes a password file may hold; anything larger is not a password file.
inline constexpr size_t kMaxPasswordFileBytes = 4096;

// True and `password` set; or false and `problem` (cp1252) says why, naming the file. A file
// that the group or other users may read or write is refused: the password would not be
// protected (chmod 600 mends it).
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& problem);

}  // namespace velnoris::publish
