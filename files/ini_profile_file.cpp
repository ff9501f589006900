#include "files/ini_profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/number_format.h"

namespace velnoris {

namespace {

enum class ReadOutcome { Read, Missing, Unreadable };

// The whole file into text. Only a regular file counts as readable: a folder or a device at
// that path is unreadable (and must not be replaced by Save).
ReadOutcome ReadWholeFile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? ReadOutcome::Missing : ReadOutcome::Unreadable;
  }
  ReadOutcome outcome = ReadOutcome::Read;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    outcome = ReadOutcome::Unreadable;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        outcome = ReadOutcome::Unreadable;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (outcome != ReadOutcome::Read) text.clear();
  return outcome;
}

}  // namespace

IniProfileFile::IniProfileFile(std::string path, char decimalSeparator)
    : path_(std::move(path)), decimalSeparator_(decimalSeparator) {
  std::string text;
  const ReadOutcome outcome = ReadWholeFile(path_, text);
  existed_ = outcome != ReadOutcome::Missing;
  unreadable_ = outcome == ReadOutcome::Unreadable;
  document_ = IniDocument(text);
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
  if (unreadable_ || !WriteFileAtomically(path_, document_.Serialize())) {
    throw Error("Impossible d'\xE9" "crire dans " + path_);
  }
  existed_ = true;
  modified_ = false;
}

}  // namespace velnoris
