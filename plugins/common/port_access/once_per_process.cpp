/*
 * Keeps hashes of told texts in an environment string: each call adopts the list of its own
 * process, searches it, and appends a new hash while there is room.
 */
#include "plugins/common/port_access/once_per_process.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace hwl {
namespace {

constexpr const char* kVariable = "VELNORIS_PORTS_TOLD";
constexpr std::size_t kMaxRemembered = 512;
constexpr std::size_t kHashChars = 16;

uint64_t Fnv1a(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

// The variable reads "<pid>:<hash>,<hash>,...". Plug-ins are loaded by the user-interface
// thread, the only one that changes the environment.
bool FirstTimeInProcess(std::string_view text) {
  const std::string owner = std::to_string(::getpid()) + ":";
  const char* current = std::getenv(kVariable);
  std::string told = current != nullptr ? current : "";
  // The colon is part of the match, so process 12 does not take over the list of process 123.
  if (told.rfind(owner, 0) != 0) told = owner;

  char hash[kHashChars + 1];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(text)));
  for (std::size_t pos = owner.size(); pos + kHashChars <= told.size(); pos += kHashChars + 1) {
    if (told.compare(pos, kHashChars, hash) == 0) return false;
  }
  // The added 1 stands for the comma the last hash lacks: two hashes take 33 characters, and 34 /
  // 17 gives 2.
  if ((told.size() - owner.size() + 1) / (kHashChars + 1) < kMaxRemembered) {
    if (told.size() > owner.size()) told += ',';
    told += hash;
    ::setenv(kVariable, told.c_str(), 1);
  }
  return true;
}

}  // namespace hwl
