#include "engine/records_of_run.h"

#include <sys/stat.h>

#include "common/paths.h"

namespace velnoris {
namespace {

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

void RecordsOfRun::Named(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const auto [first, last] = byFileName_.equal_range(name);
  for (auto it = first; it != last; ++it) {
    if (it->second == path) return;
  }
  byFileName_.emplace(name, path);
}

void RecordsOfRun::Moved(const std::string& reserved, const std::string& path) {
  Named(path);
  standsFor_[reserved] = path;
}

void RecordsOfRun::Failed(const std::string& reserved, const std::string& givenBack) {
  standsFor_[reserved] = givenBack;
}

bool RecordsOfRun::Holds(const std::string& path) const {
  if (path.empty()) return false;
  // Only records of the same file name can be it: the same text, or another spelling of it.
  const auto [first, last] = byFileName_.equal_range(ExtractFileName(path));
  for (auto it = first; it != last; ++it) {
    if (it->second == path) return true;
  }
  for (auto it = first; it != last; ++it) {
    if (SameFile(path, it->second)) return true;
  }
  return false;
}

std::string RecordsOfRun::Resolve(const std::string& path) const {
  std::string name = path;
  // Each step goes to a record reserved earlier, so the chain ends; the cap guards a cycle.
  for (std::size_t steps = 0; steps <= standsFor_.size(); ++steps) {
    const auto it = standsFor_.find(name);
    if (it == standsFor_.end()) break;
    name = it->second;
  }
  return name;
}

}  // namespace velnoris
