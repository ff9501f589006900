#pragma once
// Where every file of the program lives. The program runs in one of two layouts, chosen once at
// start-up from what sits beside the program file:
// - portable: a settings file (the program's path + ".ini") or a marker file named "portable"
//   beside the program; settings, Records/, ports.ini and the plug-ins all sit beside it;
// - installed: otherwise, whoever runs it. Settings in $XDG_CONFIG_HOME/velnoris/, records in
//   $XDG_DATA_HOME/velnoris/Records/, ports.ini from the user's config folder or else the
//   system one, plug-ins and the helper from the installed library folder, found relative to
//   the program's own folder (so the installed tree can be moved). Nothing is written there.
// Every reader and writer asks this one place.
#include <string>

namespace velnoris {

enum class FileLayoutKind { Portable, Installed };

// What the choice depends on, gathered from the process by CurrentLayoutInputs.
struct LayoutInputs {
  std::string programFile;    // the running program's full path
  std::string xdgConfigHome;  // the environment's values; empty when unset
  std::string xdgDataHome;
  std::string home;           // $HOME, else the account's home folder
  std::string portsVariable;  // $VELNORIS_PORTS_FILE: names the ports.ini in either layout
  // The installed tree's folders relative to the program's folder (the build's choices).
  std::string libraryFromProgram;
  std::string iconFromProgram;
};

struct FileLayout {
  FileLayoutKind kind = FileLayoutKind::Portable;
  std::string programDir;       // every folder ends with "/"
  std::string libraryDir;       // plug-ins and the helper
  std::string settingsDir;
  std::string settingsFile;
  std::string recordsDir;
  std::string portsFile;        // the ports.ini the plug-ins read
  // Installed: the system's ports.ini, overridden by the user's. In /etc/velnoris/ for a program
  // in /usr/bin, else in etc/velnoris/ of the tree the program sits in (/usr/local, /opt/...).
  std::string systemPortsFile;
  std::string iconFile;
};

inline constexpr const char* kPortableMarkerName = "portable";

FileLayout ChooseFileLayout(const LayoutInputs& inputs);
// The environment and the build's relative folders for `programFile`.
LayoutInputs CurrentLayoutInputs(const std::string& programFile);

// Installed layout: plug-ins load from the library folder only while nobody but root (or the
// running user, when root runs it) could have put or changed a file there: the folder and each
// file in it owned by root or the running user and writable by no group or other user, and the
// folder not writable by an ordinary running user. Returns an empty text when the folder is
// trusted, else the reason (cp1252) naming the folder.
std::string UntrustedLibraryFolderReason(const FileLayout& layout);

// "portable" or "installée", and one line per file or folder, for --help and the About window
// (cp1252, lines ended with "\n").
std::string DescribeFileLayout(const FileLayout& layout);

}  // namespace velnoris
