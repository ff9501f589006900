/*
 * Edits the recent list in memory and carries it, with the two dialog folders, to and from the
 * settings file. Adding or removing a path changes only the struct passed in, so WriteRecentFiles
 * must follow for the change to last. Reading and writing share the section names and numbered
 * keys.
 */
#include "files/recent_files.h"

#include <algorithm>

#include "files/ini_profile_file.h"

namespace velnoris {
namespace {

constexpr const char* kRecentSection = "RecentFiles";
constexpr const char* kFoldersSection = "Folders";

// Keys count from 1: index 0 gives "File1".
std::string KeyOf(std::size_t index) { return "File" + std::to_string(index + 1); }

}  // namespace

void RemoveRecentFile(RecentFiles& recent, const std::string& path) {
  auto& files = recent.files;
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

void AddRecentFile(RecentFiles& recent, const std::string& path) {
  if (path.empty()) return;
  // Removed first, so a path already listed moves to the front and a full list loses no other
  // entry.
  RemoveRecentFile(recent, path);
  recent.files.insert(recent.files.begin(), path);
  if (recent.files.size() > kMaxRecentFiles) recent.files.resize(kMaxRecentFiles);
}

RecentFiles ReadRecentFiles(const std::string& settingsFile, char decimalSeparator) {
  const IniProfileFile ini(settingsFile, decimalSeparator);
  RecentFiles recent;
  for (std::size_t i = 0; i < kMaxRecentFiles; ++i) {
    const std::string file = ini.ReadString(kRecentSection, KeyOf(i), "");
    // Gaps and repeats close up: a, empty, a, b reads as a, b.
    if (!file.empty() && std::find(recent.files.begin(), recent.files.end(), file) == recent.files.end())
      recent.files.push_back(file);
  }
  recent.dataFolder = ini.ReadString(kFoldersSection, "DataFiles", "");
  recent.configFolder = ini.ReadString(kFoldersSection, "ConfigFiles", "");
  return recent;
}

void WriteRecentFiles(const std::string& settingsFile, char decimalSeparator, const RecentFiles& recent) {
  IniProfileFile ini(settingsFile, decimalSeparator);
  if (!ini.Refusal().empty()) return;  // a refused settings file is never replaced
  // Every slot is written: with three files, File4 to File8 become empty, so older entries there
  // do not come back.
  for (std::size_t i = 0; i < kMaxRecentFiles; ++i)
    ini.WriteString(kRecentSection, KeyOf(i), i < recent.files.size() ? recent.files[i] : std::string());
  ini.WriteString(kFoldersSection, "DataFiles", recent.dataFolder);
  ini.WriteString(kFoldersSection, "ConfigFiles", recent.configFolder);
  ini.Save();
}

}  // namespace velnoris
