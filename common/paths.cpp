/*
 * Takes paths apart and rebuilds them as byte strings, and asks the OS about files and folders.
 * The splitting functions share one rule for where the file name starts, so folder part plus file
 * name gives back the whole path. Case handling changes ASCII letters alone, whatever the C
 * locale. Folder creation walks a path from the root down and stops at the first folder that
 * cannot be made.
 */
#include "common/paths.h"

#include "common/cp1252.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace velnoris {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A drive designation alone ("C:").
bool IsDriveOnly(std::string_view path) { return path.size() == 2 && IsAsciiLetter(path[0]) && path[1] == ':'; }

// Index just past the folder part: after the last "/" or "\\", or after a drive colon "C:".
std::size_t FileNameStart(std::string_view path) {
  // A separator wins over a drive colon: "C:\dir\a.dat" gives 7, "C:a.dat" gives 2.
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) return slash + 1;
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') return 2;
  return 0;
}

std::string_view ExtensionlessName(std::string_view name) {
  // Expects a bare file name, since a dot in a folder name would count too. "a.b.dat" gives "a.b",
  // and ".ini" gives an empty name.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// One folder: accepted when it exists (or is a drive designation), created otherwise.
bool CreateOneFolder(const std::string& folder, const std::function<void(const std::string&)>& showMessage) {
  if (folder.empty() || IsDriveOnly(folder) || DirectoryExists(folder)) return true;
  if (mkdir(folder.c_str(), 0777) == 0) return true;
  // errno is read before DirectoryExists, whose stat may overwrite it. EEXIST also comes back for
  // an ordinary file of that name, which is still a failure.
  if (errno == EEXIST && DirectoryExists(folder)) return true;  // created meanwhile
  if (showMessage) showMessage("Impossible de cr\xE9" "er le r\xE9" "pertoire \"" + folder + "\"");
  return false;
}

// Well-formed UTF-8 with at least one byte above 0x7F (plain ASCII needs no conversion).
bool IsUtf8WithHighBytes(std::string_view text) {
  bool high = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte fixes the length: 0xC3 starts two bytes, 0xE2 three. A stray continuation
    // byte, or 0xF8 and above, gives 0 and fails the text.
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size() || (length == 2 && c < 0xC2)) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    high |= length > 1;
    i += length;
  }
  return high;
}

}  // namespace

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string PathForText(std::string_view path) {
  return IsUtf8WithHighBytes(path) ? Utf8ToCp1252(path) : std::string(path);
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool AsciiEqualIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiStartsWithIgnoreCase(a, b);
}

bool AsciiStartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
  return true;
}

std::string PluginNameOf(std::string_view text) {
  const std::string upper = AsciiUpper(text);
  const auto at = upper.find("HWL - ");
  // The upper-case copy makes the match ignore case; at + 3 keeps "HWL" and drops " - ". For
  // "abc.hwl - x", at is 4 and the result "ABC.HWL".
  if (at != std::string::npos) return upper.substr(0, at + 3);
  return ExtractFileName(text);
}

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(FileNameStart(path))); }

std::string ExtractFileNameWithoutExt(std::string_view path) {
  return std::string(ExtensionlessName(path.substr(FileNameStart(path))));
}

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, FileNameStart(path))); }

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  const std::size_t start = FileNameStart(path);
  // Cutting only past start keeps the folder of "/a.b/data" whole; extension must bring its own
  // dot.
  const std::string_view stem = ExtensionlessName(path.substr(start));
  std::string out(path.substr(0, start));
  out += stem;
  out += extension;
  return out;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceFolderPath(const std::string& path, const std::function<void(const std::string&)>& showMessage) {
  try {
    // Every prefix that ends just before a separator, from the root down, then the whole path.
    for (std::size_t i = 0; i < path.size(); ++i) {
      // "/a/b" tries "", "/a", then the whole path below; the empty prefix counts as existing.
      if (path[i] == '/' && !CreateOneFolder(path.substr(0, i), showMessage)) return false;
    }
    return CreateOneFolder(path, showMessage);
  } catch (...) {
    return false;
  }
}

std::string ProgramFilePath() {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    // readlink adds no terminator and cuts a long path silently, so a completely full buffer may
    // be truncated and is doubled for another try.
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace velnoris
