#pragma once
// Files handed to the program from outside its file dialogs: its command line, a second start
// that passes them on, a drop on the window, the "Fichiers récents" menu. And what the dialogs
// remember of the files used: the recent list and the folder each kind of file was last in.
#include <string>
#include <vector>

namespace velnoris {

struct Core;
struct ProgramPaths;
struct RecentFiles;

enum class GivenFileKind { Data, Config };

// ".hwc" in any letter case: a configuration; anything else is taken for a data file.
GivenFileKind KindOfGivenFile(const std::string& path);

// The configurations are loaded first (as Open of the configuration does), then the first data
// file is opened and the others are inserted (as Open and Insert do). Modified data are asked
// about first (Cancel opens nothing). Each file's failure is shown, and the others go on; a
// file that no longer exists leaves the recent files.
// During a capture nothing is opened: the user is told to stop it first.
void OpenGivenFiles(Core& core, const std::vector<std::string>& files);

// A file opened or saved: it becomes the newest recent file and its folder the one the dialogs
// of its kind start in.
void NoteFileUsed(RecentFiles& recent, const std::string& path, GivenFileKind kind);
// Where the dialogs of `kind` start: the folder last used, else the records folder for data
// files and no folder (the dialog's own choice) for configurations.
std::string DialogFolder(const RecentFiles& recent, const ProgramPaths& paths, GivenFileKind kind);

inline constexpr const char* kNoFilesDuringCapture =
    "Une acquisition est en cours : arr\xEAtez-la (F10) pour ouvrir des fichiers.";

}  // namespace velnoris
