#pragma once
// The INI reader and writer of every configuration file (settings, window placement, input
// configurations).
//
// The file is read once, when the object is made; reads and writes then work on the lines in
// memory, and Save() replaces the file as a whole through a temporary file in the same folder,
// so a set of writes reaches the disk completely or not at all. Everything in the file that is
// not written (comments, blank lines, unknown sections and keys, their order, the line endings)
// comes back byte for byte.
//
//   IniProfileFile ini(path, core.decimalSeparator);
//   int32_t n = ini.ReadInteger("Chart", "ChartMaxPoints", 100);
//   ini.WriteInteger("Chart", "ChartMaxPoints", n);
//   ini.Save();  // throws Error("Impossible d'écrire dans <path>")
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/ini_document.h"

namespace velnoris {

class IniProfileFile {
 public:
  // The longest string a read returns; longer values are cut.
  static constexpr std::size_t kMaxValueLength = 2047;

  // Reads the file. A missing file (or one in a missing folder) reads as empty. A file that
  // exists but cannot be read (permissions, a folder at that path, a read error) also reads as
  // empty, and Save() then refuses to replace it. So does anything that is not a regular file
  // (a FIFO, a device) and a file above kMaxSettingsFileBytes: those are refused at once.
  IniProfileFile(std::string path, char decimalSeparator);
  // The same reads and writes on text in memory, bound to no file (Save is not for it).
  static IniProfileFile FromText(std::string_view text, char decimalSeparator);

  const std::string& Path() const { return path_; }
  // Whether a file existed at the path when it was read.
  bool FileExisted() const { return existed_; }
  // Whether a file existed at the path but could not be read (it then reads as empty).
  bool ReadFailed() const { return unreadable_; }
  // The user's message when the file was refused (not a regular file, too large); empty
  // otherwise. A refused file reads as empty and is never replaced.
  const std::string& Refusal() const { return refusal_; }

  bool SectionExists(std::string_view section) const;
  std::vector<std::string> ReadSectionKeys(std::string_view section) const;

  // The value without the blanks around it, at most kMaxValueLength bytes; the default when the
  // section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // Signed decimal, or hexadecimal after "0x", "0X" or "$"; the default for anything else or a
  // value outside 32 bits.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // An integer, non-zero meaning true; the default when it does not parse.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // A float written with either "." or ","; the default when missing or unparsable.
  double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;

  // CR and LF in a value are written as spaces: a value always stays on its own line.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
  // General format with the user's decimal separator.
  void WriteFloat(std::string_view section, std::string_view key, double value);

  // The text as Save would write it.
  std::string Text() const { return document_.Serialize(); }
  // Whether writes changed the text since it was read or last saved.
  bool Modified() const { return modified_; }
  // Replaces the file with the text in memory; does nothing when no write changed it. A missing
  // file is created. On failure throws Error("Impossible d'écrire dans " + path) and the file on
  // disk is as it was.
  void Save();

 private:
  explicit IniProfileFile(char decimalSeparator) : decimalSeparator_(decimalSeparator) {}
  std::string path_;
  char decimalSeparator_;
  IniDocument document_;
  bool existed_ = false;
  bool unreadable_ = false;
  std::string refusal_;
  bool modified_ = false;
};

}  // namespace velnoris
