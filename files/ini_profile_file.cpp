/*
 * Loads a settings text into an IniDocument once, at construction, and serves typed reads and
 * writes from that copy. Reads look up the raw value, cut it to kMaxValueLength and convert it,
 * falling back to the caller's default. The typed writes turn their value into text and go through
 * WriteString, which sets modified_ when the document changes. Save acts on that flag, so writes
 * stay in memory until it is called.
 */
#include "files/ini_profile_file.h"

#include <optional>

#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/errors.h"
#include "common/paths.h"
#include "common/number_format.h"

namespace velnoris {

IniProfileFile::IniProfileFile(std::string path, char decimalSeparator)
    : path_(std::move(path)), decimalSeparator_(decimalSeparator) {
  std::string text;
  // Only a regular file is read: a folder or a device at that path is unreadable (and must not
  // be replaced by Save), as is a file too large to be one of ours.
  const BoundedReadOutcome outcome = ReadBoundedFile(path_, kMaxSettingsFileBytes, text);
  existed_ = outcome != BoundedReadOutcome::Missing;
  // A missing file sets neither flag, which lets Save create it; a file that exists but was not
  // read sets both, so existed_ alone does not mean its content was loaded.
  unreadable_ = outcome != BoundedReadOutcome::Read && outcome != BoundedReadOutcome::Missing;
  refusal_ = BoundedReadRefusal(outcome, path_, kMaxSettingsFileBytes);
  document_ = IniDocument(text);
}

IniProfileFile IniProfileFile::FromText(std::string_view text, char decimalSeparator) {
  // path_ stays empty here.
  IniProfileFile ini(decimalSeparator);
  ini.existed_ = true;
  ini.document_ = IniDocument(text);
  return ini;
}

bool IniProfileFile::SectionExists(std::string_view section) const {
  return document_.SectionExists(section);
}

std::vector<std::string> IniProfileFile::ReadSectionKeys(std::string_view section) const {
  return document_.SectionKeys(section);
}

std::string IniProfileFile::ReadString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) const {
  const std::optional<std::string_view> value = document_.Value(section, key);
  // Only an absent key takes the default: "Key=" is present and returns an empty string.
  if (!value) return std::string(defaultValue);
  return std::string(value->substr(0, kMaxValueLength));
}

int32_t IniProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                    int32_t defaultValue) const {
  const std::optional<std::string_view> value = document_.Value(section, key);
  if (!value) return defaultValue;
  return ParseInt32(value->substr(0, kMaxValueLength)).value_or(defaultValue);
}

bool IniProfileFile::ReadBool(std::string_view section, std::string_view key,
                              bool defaultValue) const {
  // The default travels as 1 or 0 and comes back through the same non-zero test, so 2 or -1 in the
  // text also reads as true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniProfileFile::ReadFloat(std::string_view section, std::string_view key,
                                 double defaultValue) const {
  const std::optional<std::string_view> value = document_.Value(section, key);
  if (!value) return defaultValue;
  const std::string text =
      NormalizeDecimalSeparator(value->substr(0, kMaxValueLength), decimalSeparator_);
  return ParseFloat(text, decimalSeparator_).value_or(defaultValue);
}

void IniProfileFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
  // Setting a value the key already has leaves the flag alone, but changing 1 to 2 and back to 1
  // keeps it set.
  if (document_.SetValue(section, key, value)) modified_ = true;
}

void IniProfileFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniProfileFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FormatGeneral(value, decimalSeparator_));
}

void IniProfileFile::Save() {
  if (!modified_) return;
  // A file that exists but could not be read would lose all its content if replaced by the
  // few keys written since.
  std::string refusal;
  // unreadable_ is tested first, so the write is not even tried for such a file.
  if (unreadable_ || !WriteFileAtomically(path_, document_.Serialize(), &refusal)) {
    throw Error("Impossible d'\xE9" "crire dans " + PathForText(path_) + refusal);
  }
  // Reached only after a successful write: a throw above leaves modified_ set, and a later Save
  // tries again.
  existed_ = true;
  modified_ = false;
}

}  // namespace velnoris
