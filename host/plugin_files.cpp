/*
 * Finds a file by name, or lists the files with the plug-in extension, ignoring ASCII case. Both
 * searches share one folder walk that hands bare names to a callback, and file-system errors give
 * fewer or no results instead of exceptions.
 */
#include "host/plugin_files.h"

#include "common/paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace velnoris {
namespace {

bool IsOrdinaryFile(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  return entry.is_regular_file(error);  // follows links, as opening the file would
}

template <typename Visit>
void ForEachOrdinaryFile(const std::string& folder, Visit visit) {
  std::error_code error;
  if (folder.empty()) return;  // no plug-in folder (one refused at start-up)
  std::filesystem::directory_iterator it(folder, error);
  if (error) return;
  // An error midway ends the walk but keeps earlier visits, so a caller may hold a partial result.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    if (error) return;
    if (IsOrdinaryFile(*it)) visit(it->path().filename().string());
  }
}

}  // namespace

bool PluginNameLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Folding down puts '_' (95) before 'm' (109), though it follows 'M' (77); the unsigned casts
    // keep bytes above 127 after ASCII.
    return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
  });
}

std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& fileName) {
  if (fileName.empty() || folder.empty()) return std::nullopt;
  std::error_code error;
  if (std::filesystem::is_regular_file(folder + fileName, error)) return fileName;
  std::optional<std::string> found;
  ForEachOrdinaryFile(folder, [&](const std::string& name) {
    // Several spellings of one name can exist here: take the first in byte order.
    if (AsciiEqualIgnoreCase(name, fileName) && (!found || name < *found)) found = name;
  });
  return found;
}

std::vector<std::string> ListPluginFiles(const std::string& folder) {
  std::vector<std::string> names;
  ForEachOrdinaryFile(folder, [&](const std::string& name) {
    // The length test comes first: on a shorter name the subtraction would wrap and substr would
    // throw.
    if (name.size() >= 4 && AsciiEqualIgnoreCase(std::string_view(name).substr(name.size() - 4), ".hwl"))
      names.push_back(name);
  });
  // Directory order is unspecified, so the byte tie-break keeps "A.hwl" before "a.hwl" on every
  // run.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    if (PluginNameLess(a, b)) return true;
    if (PluginNameLess(b, a)) return false;
    return a < b;
  });
  return names;
}

}  // namespace velnoris
