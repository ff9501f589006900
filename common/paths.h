#pragma once
// File-system helpers. Paths are cp1252/UTF-8 byte strings as the OS takes them; folders end
// with "/" where the program keeps them (ProgramDir, RecordsDir).
#include <functional>
#include <string>
#include <string_view>

namespace velnoris {

// The part after the last "/", "\\" or drive colon, so that Windows paths in old files resolve.
std::string ExtractFileName(std::string_view path);
// An ASCII letter A-Z in lower case; every other byte kept.
char AsciiLower(char c);
// ASCII letters a-z changed to upper case; every other byte kept. File names of plug-ins and
// of files written on other systems compare this way.
std::string AsciiUpper(std::string_view text);
bool AsciiEqualIgnoreCase(std::string_view a, std::string_view b);
bool AsciiStartsWithIgnoreCase(std::string_view text, std::string_view prefix);
// The plug-in a text names: an interface-list entry "ABC.HWL - description" names ABC.HWL (in
// upper case); anything else is a path, reduced to its file name.
std::string PluginNameOf(std::string_view text);
// The file name without its extension (the text from the last "." of the file name on).
std::string ExtractFileNameWithoutExt(std::string_view path);
// The folder part including its final separator (empty when there is none).
std::string ExtractFilePath(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view extension);
bool FileExists(const std::string& path);  // an ordinary file (or a link to one)
bool DirectoryExists(const std::string& path);

// Creates every missing folder of `path`, from the root down. A failure shows
// "Impossible de créer le répertoire " + the path in double quotes through showMessage and
// returns false; nothing escapes.
bool ForceFolderPath(const std::string& path, const std::function<void(const std::string&)>& showMessage);

// A file-system path as it stands inside a cp1252 text (a message, the window's title): the
// system's names are UTF-8, so a valid UTF-8 path is converted (a character cp1252 lacks becomes
// '?'); any other byte string is kept as it is.
std::string PathForText(std::string_view path);

// The running executable's full path (from /proc/self/exe).
std::string ProgramFilePath();

}  // namespace velnoris
