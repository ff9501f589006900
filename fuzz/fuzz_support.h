#pragma once
// What the fuzz targets share: a core that shows nothing and waits for nothing, a scratch
// folder of the process, and the adapters between raw bytes and the file functions. Only the
// adapters know how a data file is read into the series, so a change of that interface is
// made here once.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/errors.h"
#include "common/platform_services.h"
#include "engine/core.h"
#include "files/data_file.h"
#include "engine/series_plotting.h"
#include "engine/data_files.h"
#include "tests/support/silent_platform.h"

namespace velnoris::fuzz {

using QuietPlatform = test_support::SilentPlatform;

class FixedClock final : public Clock {
 public:
  double NowDays() const override { return 45000.5; }
  uint32_t TickMs() const override { return 1000; }
};

// A core as the program has it after activating a plug-in of 64 analog and 64 digital inputs.
struct FuzzCore {
  explicit FuzzCore(char decimalSeparator = '.') : core(platform, clock, decimalSeparator) {
    core.host.ActivePlugin.AnalogCapacity = 64;
    core.host.ActivePlugin.DigitalCapacity = 64;
  }
  QuietPlatform platform;
  FixedClock clock;
  Core core;
};

// Memory-backed when the system has it: the writers sync every file they replace, which on a
// disk would make each run wait for it.
inline std::filesystem::path ScratchParent() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// A folder of this process, made once and removed at exit.
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern =
        (ScratchParent() / "velnoris_fuzz_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    static const std::string removeAtExit = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removeAtExit, ignored);
    });
    return pattern + "/";
  }();
  return folder;
}

inline std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
  const std::string path = ScratchFolder() + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  if (std::fclose(file) != 0) std::abort();
  return path;
}

// The data-file reader over bytes: Open (clearFirst) or Insert. An error the reader reports to
// the user (no line at all) is an expected outcome; anything else escapes and is a finding.
inline void ReadDataBytes(Core& core, std::string_view bytes, bool clearFirst) {
  const std::string path = WriteScratchFile("input.dat", bytes);
  try {
    ReadDataFile(core, path, clearFirst);
  } catch (const Error&) {
  }
}

// The whole of a file, or nothing when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  std::string bytes;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

// A path in the scratch folder where no file is.
inline std::string FreshScratchPath(const std::string& name) {
  const std::string path = ScratchFolder() + name;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return path;
}

// The data-file writer into bytes.
inline std::string WriteDataBytes(Core& core) {
  const std::string path = FreshScratchPath("output.dat");
  WriteDataFile(core, path);
  return ReadWholeFile(path);
}

// Stops the run with a message: libFuzzer saves the input that led here.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace velnoris::fuzz
