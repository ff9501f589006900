/*
 * Turns the program's path and a few environment values into the set of paths the rest of the
 * program uses. CurrentLayoutInputs gathers the process state into a LayoutInputs, and
 * ChooseFileLayout derives the FileLayout from that, touching the disk only to test whether some
 * files exist. The other two public functions take a finished FileLayout: one decides whether
 * plug-ins may load from its library folder, the other lists its paths as French cp1252 text. No
 * function here creates a folder or keeps state between calls.
 */
#include "common/file_layout.h"

#include "common/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#ifndef VELNORIS_LIBRARY_FROM_PROGRAM
// Both defaults apply only when the build defines no value, and are relative to the folder holding
// the program file.
#define VELNORIS_LIBRARY_FROM_PROGRAM "../lib/velnoris"
#endif
#ifndef VELNORIS_ICON_FROM_PROGRAM
#define VELNORIS_ICON_FROM_PROGRAM "../share/icons/hicolor/scalable/apps/velnoris.svg"
#endif

namespace velnoris {
namespace {

// Lets callers append a name directly: "/a" and "/a/" both give "/a/", and an empty folder becomes
// "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// `relative` from `folder`, ".." resolved on the text (the program's folder is already real).
std::string Join(const std::string& folder, const std::string& relative) {
  return std::filesystem::path(folder + relative).lexically_normal().string();
}

// An XDG base folder: the variable when it holds an absolute path (a relative one is ignored,
// as the base-directory rules ask), else the default under the home folder.
std::string BaseFolder(const std::string& variable, const std::string& home, const char* fallback) {
  if (!variable.empty() && variable.front() == '/') return WithSlash(variable);
  // The fallback has to bring its own final "/", because callers append "velnoris/" straight after
  // the result.
  return WithSlash(home) + fallback;
}

std::string Env(const char* name) {
  // getenv gives null for an unset variable, which a std::string can't be built from, so unset and
  // empty read alike.
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  // The account record belongs to the C library; returning a std::string copies the path out of
  // it.
  if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir != nullptr)
    return account->pw_dir;
  return "/";
}

}  // namespace

FileLayout ChooseFileLayout(const LayoutInputs& inputs) {
  FileLayout layout;
  layout.programDir = ExtractFilePath(inputs.programFile);
  if (layout.programDir.empty()) layout.programDir = "./";
  // The suffix is added to the whole file name: /opt/v/velnoris gives /opt/v/velnoris.ini.
  const std::string besideSettings = inputs.programFile + ".ini";
  const bool portable = FileExists(besideSettings) || FileExists(layout.programDir + kPortableMarkerName);
  if (portable) {
    layout.kind = FileLayoutKind::Portable;
    layout.libraryDir = layout.programDir;
    layout.settingsDir = layout.programDir;
    layout.settingsFile = besideSettings;
    layout.recordsDir = layout.programDir + "Records/";
    layout.portsFile = layout.programDir + "ports.ini";
    layout.iconFile = layout.programDir + "velnoris.svg";
    // Comes last so that the variable wins over the default. systemPortsFile stays empty in this
    // layout.
    if (!inputs.portsVariable.empty()) layout.portsFile = inputs.portsVariable;
    return layout;
  }
  layout.kind = FileLayoutKind::Installed;
  // With /usr/bin/ and "../lib/velnoris" this gives /usr/lib/velnoris/.
  layout.libraryDir = WithSlash(Join(layout.programDir, inputs.libraryFromProgram));
  layout.settingsDir = BaseFolder(inputs.xdgConfigHome, inputs.home, ".config/") + "velnoris/";
  layout.settingsFile = layout.settingsDir + "velnoris.ini";
  layout.recordsDir = BaseFolder(inputs.xdgDataHome, inputs.home, ".local/share/") + "velnoris/Records/";
  std::string prefix = Join(layout.programDir, "..");
  // Normalizing "/usr/bin/.." leaves "/usr/" with its slash, which would make the comparison with
  // "/usr" below fail. From /usr/local/bin/ the prefix is /usr/local, hence
  // /usr/local/etc/velnoris/ports.ini.
  if (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  layout.systemPortsFile = (prefix == "/usr" ? std::string("/etc") : prefix + "/etc") + "/velnoris/ports.ini";
  const std::string userPorts = layout.settingsDir + "ports.ini";
  // The user's file replaces the system one whole, with no merging. It is looked for only now, so
  // one created later counts from the next call.
  layout.portsFile = FileExists(userPorts) ? userPorts : layout.systemPortsFile;
  if (!inputs.portsVariable.empty()) layout.portsFile = inputs.portsVariable;
  layout.iconFile = Join(layout.programDir, inputs.iconFromProgram);
  return layout;
}

LayoutInputs CurrentLayoutInputs(const std::string& programFile) {
  LayoutInputs inputs;
  inputs.programFile = programFile;
  inputs.xdgConfigHome = Env("XDG_CONFIG_HOME");
  inputs.xdgDataHome = Env("XDG_DATA_HOME");
  inputs.home = HomeFolder();
  inputs.portsVariable = Env("VELNORIS_PORTS_FILE");
  inputs.libraryFromProgram = VELNORIS_LIBRARY_FROM_PROGRAM;
  inputs.iconFromProgram = VELNORIS_ICON_FROM_PROGRAM;
  return inputs;
}

namespace {

// Whether someone other than root or the running user could change the file or folder at
// `path` (a missing one changes nothing).
bool OthersCouldChange(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  const uid_t me = geteuid();
  const bool ownerTrusted = st.st_uid == 0 || st.st_uid == me;
  // Mode 0755 owned by root passes; 0775 does not, because of its group write bit.
  return !ownerTrusted || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

// Checks the folder, then its direct entries, stopping at the first one refused. A folder owned by
// an ordinary user with mode 0755 passes the ownership test but is still refused, since that user
// can write to it.
std::string UntrustedLibraryFolderReason(const FileLayout& layout) {
  if (layout.kind == FileLayoutKind::Portable) return {};
  const std::string& folder = layout.libraryDir;
  if (!DirectoryExists(folder)) return {};  // nothing to load from
  // An ordinary user may not run libraries of a folder of their own (root owns the system's).
  bool refused = OthersCouldChange(folder) || (geteuid() != 0 && access(folder.c_str(), W_OK) == 0);
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end && !refused;
       it.increment(error))
    refused = OthersCouldChange(it->path().string());
  if (!refused) return {};
  return "Le dossier des plugins " + PathForText(folder) +
         " est modifiable par un utilisateur : aucun plugin n'en est charg\xE9. "
         "Installez le programme dans un dossier du syst\xE8me, ou placez un fichier \"portable\" "
         "\xE0 c\xF4t\xE9 du programme pour l'utiliser depuis son dossier.";
}

std::string DescribeFileLayout(const FileLayout& layout) {
  const bool portable = layout.kind == FileLayoutKind::Portable;
  // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
  // the "e" would become part of it.
  std::string text = portable ? "Disposition : portable (tout est \xE0 c\xF4t\xE9 du programme)\n"
                              : "Disposition : install\xE9" "e\n";
  text += "  Programme : " + PathForText(layout.programDir) + "\n";
  text += "  Plugins : " + PathForText(layout.libraryDir) + "\n";
  text += "  R\xE9glages : " + PathForText(layout.settingsFile) + "\n";
  text += "  Enregistrements : " + PathForText(layout.recordsDir) + "\n";
  text += "  Ports : " + PathForText(layout.portsFile);
  // Shown when the user's file or the environment variable has displaced the system path.
  if (!portable && layout.portsFile != layout.systemPortsFile)
    text += " (remplace " + PathForText(layout.systemPortsFile) + ")";
  text += "\n";
  return text;
}

}  // namespace velnoris
