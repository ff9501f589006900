#pragma once
// The files used last, kept in the settings file: the "Fichiers récents" of the Fichier menu
// (data and configuration files, newest first) and, for each kind of file, the folder its
// dialogs start in.
//
//   [RecentFiles]             [Folders]
//   File1=/home/u/essai.dat   DataFiles=/home/u/mesures/
//   File2=/home/u/banc.hwc    ConfigFiles=/home/u/configs/
#include <cstddef>
#include <string>
#include <vector>

namespace velnoris {

inline constexpr std::size_t kMaxRecentFiles = 8;

struct RecentFiles {
  std::vector<std::string> files;  // newest first, at most kMaxRecentFiles, no name twice
  std::string dataFolder;          // ends with "/"; empty until a data file was chosen
  std::string configFolder;
};

// `path` becomes the newest entry (an older mention of it goes); the oldest beyond the limit
// are dropped.
void AddRecentFile(RecentFiles& recent, const std::string& path);
void RemoveRecentFile(RecentFiles& recent, const std::string& path);

// A missing or unreadable file gives an empty list.
RecentFiles ReadRecentFiles(const std::string& settingsFile, char decimalSeparator);
// Throws Error("Impossible d'écrire dans <path>") when the file cannot be written.
void WriteRecentFiles(const std::string& settingsFile, char decimalSeparator, const RecentFiles& recent);

}  // namespace velnoris
