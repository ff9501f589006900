/*
 * Turns the text of a ports.ini into a PortsConfig that starts from the defaults and is
 * overwritten value by value. The file is first read whole, under a type and size check, then cut
 * into lines; a builder carries each name and value to the field it sets. A value that doesn't
 * parse leaves its field as it was and costs one warning, so parsing goes on to the end of the
 * text. A file that can't be read yields plain defaults, and a refused one yields defaults plus
 * the reason.
 */
#include "plugins/common/port_access/ports_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace hwl {
namespace {

// The result is a view into the caller's buffer, so it lives no longer than that buffer. The casts
// matter because isspace is undefined for negative char values, which bytes above 0x7F can be. A
// carriage return counts as blank, so files with CRLF line ends parse alike.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The copy gives strtod the terminating zero a string_view lacks. Comparing `end` with the full
// length refuses trailing text such as "1.5V". `value` may be overwritten even when the result is
// false.
bool ParseDouble(std::string_view text, double& value) {
  std::string s(Trim(text));
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(s.c_str(), &end);
  // strtod also takes "inf" and "nan", which no converter input can follow.
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(value);
}

// A name or value as told in a warning: a huge one would fill the terminal.
std::string Cut(std::string_view text) {
  if (text.size() <= kMaxQuotedValueBytes) return std::string(text);
  return std::string(text.substr(0, kMaxQuotedValueBytes)) + "...";
}

// The byte count tells the full length: a value of 5000 bytes shows its first 80, then "(5000
// bytes)".
std::string Quoted(std::string_view value) {
  if (value.size() <= kMaxQuotedValueBytes) return "\"" + std::string(value) + "\"";
  return "\"" + std::string(value.substr(0, kMaxQuotedValueBytes)) + "\"... (" +
         std::to_string(value.size()) + " bytes)";
}

// "sine:CENTER,AMPLITUDE,PERIOD_S" or a constant code 0 .. 1023.
bool ParseAdcInput(std::string_view text, AdcInputSource& source) {
  std::string_view v = Trim(text);
  if (Lower(v.substr(0, 5)) == "sine:") {
    std::string_view rest = v.substr(5);
    double parts[3];
    for (int i = 0; i < 3; ++i) {
      std::size_t comma = rest.find(',');
      // The first two parts must be followed by a comma and the third must not, so both
      // "sine:512,100" and "sine:512,100,2,7" fail, while "sine:512,100,2" gives center 512,
      // amplitude 100 and period 2.
      if ((i < 2) != (comma != std::string_view::npos)) return false;
      if (!ParseDouble(rest.substr(0, comma), parts[i])) return false;
      rest = i < 2 ? rest.substr(comma + 1) : std::string_view{};
    }
    // The period is the divisor in the sine formula, so zero is refused along with negative
    // values.
    if (!(parts[2] > 0.0)) return false;
    source = AdcInputSource{true, 0, parts[0], parts[1], parts[2]};
    return true;
  }
  long code = 0;
  if (!ParseIniInteger(v, code) || code < 0 || code > 1023) return false;
  source = AdcInputSource{false, static_cast<int>(code), 0.0, 0.0, 1.0};
  return true;
}

// Holds references to the config and the folder name, so both must outlive it. The Apply functions
// return false only for a bad value of a known key; an unknown key returns true and passes without
// a warning.
class ConfigBuilder {
 public:
  ConfigBuilder(PortsConfig& config, const std::string& baseDir) : c_(config), baseDir_(baseDir) {}

  void Apply(const std::string& section, const std::string& key, std::string_view value,
             int line) {
    bool ok = section == "ports" ? ApplyPorts(key, value)
              : section == "emulator" ? ApplyEmulator(key, value)
                                      : true;  // other sections belong to nobody: ignored
    if (!ok) Warn(line, "ignored value " + Quoted(value) + " of " + Cut(key));
  }

  void Warn(int line, const std::string& text) {
    // Counts past the bound too, since Finish needs the total: 103 warnings give 100 listed lines
    // and a last one saying 3 more.
    if (++warned_ <= kMaxPortsWarnings) {
      c_.warnings.push_back("line " + std::to_string(line) + ": " + text);
    }
  }

  // Closes the list: the warnings beyond the bound are counted, not listed.
  void Finish() {
    if (warned_ > kMaxPortsWarnings) {
      c_.warnings.push_back(std::to_string(warned_ - kMaxPortsWarnings) + " more lines ignored");
    }
  }

 private:
  bool ApplyPorts(const std::string& key, std::string_view value) {
    if (key == "backend") {
      std::string v = Lower(value);
      if (v == "devices") c_.backend = BackendKind::Devices;
      else if (v == "direct") c_.backend = BackendKind::Direct;
      else if (v == "emulator") c_.backend = BackendKind::Emulator;
      else return false;
      return true;
    }
    if (key == "lpt1" || key == "lpt2") {
      if (value.empty()) return false;
      c_.lpt[static_cast<std::size_t>(key[3] - '1')] = std::string(value);
      return true;
    }
    // The length is tested first, so key[3] exists; "com4" gives index 3, and "com5" falls through
    // to the unknown keys.
    if (key.size() == 4 && key.compare(0, 3, "com") == 0 && key[3] >= '1' && key[3] <= '4') {
      if (value.empty()) return false;
      c_.com[static_cast<std::size_t>(key[3] - '1')] = std::string(value);
      return true;
    }
    return true;  // unknown keys are left alone
  }

  bool ApplyByte(std::string_view value, uint8_t& target) {
    long v = 0;
    // The range check comes before the narrowing cast, which would otherwise turn 256 into 0.
    if (!ParseIniInteger(value, v) || v < 0 || v > 255) return false;
    target = static_cast<uint8_t>(v);
    return true;
  }

  bool ApplyEmulator(const std::string& key, std::string_view value) {
    EmulatorConfig& e = c_.emulator;
    long v = 0;
    if (key == "lptstatus") return ApplyByte(value, e.lptStatus);
    if (key == "commodemstatus") return ApplyByte(value, e.comModemStatus);
    if (key == "comdevice") {
      std::string d = Lower(value);
      if (d != "lines" && d != "adc") return false;
      e.comAdc = d == "adc";
      return true;
    }
    if (key == "comavailable") {
      if (!ParseIniInteger(value, v)) return false;
      e.comAvailable = v != 0;
      return true;
    }
    if (key == "adcbusyreads") {
      if (!ParseIniInteger(value, v) || v < -1 || v > 1000000) return false;
      e.adcBusyReads = static_cast<int>(v);
      return true;
    }
    if (key == "faultafteraccesses") {
      if (!ParseIniInteger(value, v) || v < 0) return false;
      e.faultAfterAccesses = v;
      return true;
    }
    if (key == "logfile") {
      std::string path(value);
      // An empty path stays empty, which keeps the log off, and an absolute one is kept as
      // written. With the folder "/etc/hw", "emu.log" becomes "/etc/hw/emu.log".
      e.logFile = path.empty() || path[0] == '/' || baseDir_.empty() ? path : baseDir_ + "/" + path;
      return true;
    }
    if (key.compare(0, 8, "adcinput") == 0) {
      std::string_view digits = std::string_view(key).substr(8);
      std::size_t index = 0;
      for (char d : digits) {
        if (d < '0' || d > '9') return true;  // not one of the eleven inputs: unknown key
        index = index * 10 + static_cast<std::size_t>(d - '0');
        // Leaving here inside the loop keeps a long run of digits from overflowing the index:
        // "adcinput10" goes 1, then 10 and passes, while "adcinput11" stops.
        if (index >= kAdcInputCount) return true;
      }
      if (digits.empty() || digits.size() > 2) return true;
      return ParseAdcInput(value, e.adcInputs[index]);
    }
    return true;
  }

  PortsConfig& c_;
  const std::string& baseDir_;
  std::size_t warned_ = 0;
};

// Missing leads to silent defaults, Refused to defaults with a reason for the user.
enum class FileRead { Read, Missing, Refused };

// The whole file, if it is a regular file within the bound. The open does not wait for a
// FIFO's writer, and nothing is read from a device.
FileRead ReadPortsFile(const std::string& path, std::string& text, std::string& refusal) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // ENXIO means that something exists at the path but can't be opened this way, such as a
    // socket, so it is refused rather than taken as missing.
    if (errno != ENXIO) return FileRead::Missing;  // as before: unreadable counts as missing
    refusal = "Le fichier " + path + " n'est pas un fichier ordinaire.";
    return FileRead::Refused;
  }
  struct stat info {};
  FileRead outcome = FileRead::Read;
  if (::fstat(fd, &info) != 0) {
    outcome = FileRead::Missing;
  } else if (!S_ISREG(info.st_mode)) {
    refusal = "Le fichier " + path + " n'est pas un fichier ordinaire.";
    outcome = FileRead::Refused;
  } else if (static_cast<std::size_t>(info.st_size) > kMaxPortsFileBytes) {
    // The refusal text stays empty here and in the read loop; the check after the close recognises
    // a size refusal by that.
    outcome = FileRead::Refused;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        outcome = FileRead::Missing;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.size() > kMaxPortsFileBytes) {  // grown since fstat
        outcome = FileRead::Refused;
        break;
      }
    }
  }
  ::close(fd);
  if (outcome == FileRead::Refused && refusal.empty()) {
    refusal = "Le fichier " + path + " fait plus de " + std::to_string(kMaxPortsFileBytes >> 20) +
              " Mio.";
  }
  // Bytes gathered before a read error or an overrun are dropped, so a partial file is never
  // parsed.
  if (outcome != FileRead::Read) text.clear();
  return outcome;
}

}  // namespace

// `value` is written only on success. For "-0x10" the sign is noted, the prefix selects radix 16,
// and "10" gives 16, hence -16. The radix is always explicit, so "010" is 10, not octal 8.
bool ParseIniInteger(std::string_view text, long& value) {
  std::string s(Trim(text));
  if (s.empty()) return false;
  std::size_t pos = 0;
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    pos = 1;
  }
  int radix = 10;
  if (s.size() > pos + 1 && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
    radix = 16;
    pos += 2;
  }
  // Only digits of the radix may follow: strtol would also take a second "0x", blanks or a sign.
  if (pos >= s.size()) return false;
  for (std::size_t i = pos; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (radix == 16 ? !std::isxdigit(c) : !std::isdigit(c)) return false;
  }
  char* end = nullptr;
  // strtol reports overflow only through errno, which it doesn't clear on success, hence the
  // reset.
  errno = 0;
  long v = std::strtol(s.c_str() + pos, &end, radix);
  if (errno != 0 || end != s.c_str() + s.size()) return false;
  value = negative ? -v : v;
  return true;
}

// Lines apply in order, so a repeated key takes its last good value; a bad repeat leaves the
// earlier one standing.
PortsConfig ParsePortsConfig(std::string_view text, const std::string& baseDir) {
  PortsConfig config;
  ConfigBuilder builder(config, baseDir);
  std::string section;
  int lineNo = 0;
  // A byte-order mark, as editors that save UTF-8 write it, is no part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    ++lineNo;
    line = Trim(line.substr(0, line.find(';')));
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        builder.Warn(lineNo, "unreadable section line");
        // Without this, the keys below a broken header would land in the section before it; now
        // they are ignored until the next readable header.
        section.clear();
        continue;
      }
      // The line has at least two characters here, since a lone "[" fails the test for the closing
      // bracket.
      section = Lower(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      builder.Warn(lineNo, "line without \"=\" ignored");
      continue;
    }
    // Only the name is lowered: the value may be a path, where case counts. Splitting at the first
    // "=" lets a value contain others.
    builder.Apply(section, Lower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)), lineNo);
  }
  builder.Finish();
  return config;
}

PortsConfig LoadPortsConfig(const std::string& path) {
  std::string text;
  std::string refusal;
  switch (ReadPortsFile(path, text, refusal)) {
    case FileRead::Missing: return PortsConfig{};  // the devices backend, its default names
    case FileRead::Refused: {
      PortsConfig defaults;
      defaults.refusal = refusal;
      return defaults;
    }
    case FileRead::Read: break;
  }
  std::size_t slash = path.rfind('/');
  // A bare file name resolves against the current folder. For "/ports.ini" the part before the
  // slash is empty, and the next line makes it the root.
  std::string baseDir = slash == std::string::npos ? "." : path.substr(0, slash);
  if (baseDir.empty()) baseDir = "/";
  return ParsePortsConfig(text, baseDir);
}

}  // namespace hwl
