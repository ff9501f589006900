#pragma once
// ports.ini: which backend the port-access layer uses, the device behind each PC port, and the
// emulated port and converter. A small reader of its own, as plug-ins link no core library.
//
//   [Ports]     Backend=devices|direct|emulator, LPT1, LPT2, COM1 .. COM4 (device paths)
//   [Emulator]  LptStatus, ComModemStatus, ComDevice=lines|adc, ComAvailable, AdcInput0 ..
//               AdcInput10, AdcBusyReads, FaultAfterAccesses, LogFile
//
// Section and key names ignore letter case; ";" starts a comment anywhere on a line; integers are
// decimal or hexadecimal after "0x". A bad value keeps the default and adds a warning.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hwl {

enum class BackendKind { Devices, Direct, Emulator };

// One converter input: a fixed 10-bit code, or a sine evaluated at the time of each conversion.
struct AdcInputSource {
  bool sine = false;
  int code = 0;            // constant, 0 .. 1023
  double center = 0.0;     // sine: code = center + amplitude * sin(2 pi t / periodSeconds)
  double amplitude = 0.0;
  double periodSeconds = 1.0;
};

inline constexpr int kAdcInputCount = 11;

struct EmulatorConfig {
  uint8_t lptStatus = 0x78;       // status register: all five pins high, Busy bit inverted
  uint8_t comModemStatus = 0x00;  // modem status register when no converter is attached
  bool comAdc = false;            // ComDevice=adc: the 11-input converter on the modem lines
  bool comAvailable = true;       // ComAvailable=0: the serial device cannot be opened
  std::array<AdcInputSource, kAdcInputCount> adcInputs{};
  int adcBusyReads = 1;           // status reads that report busy after a conversion starts; -1 never ends
  long faultAfterAccesses = 0;    // N > 0: access N and every later one raises a port fault
  std::string logFile;            // absolute, or resolved against the folder of ports.ini; empty = off
};

struct PortsConfig {
  BackendKind backend = BackendKind::Devices;
  std::array<std::string, 2> lpt{"/dev/parport0", "/dev/parport1"};
  std::array<std::string, 4> com{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
  EmulatorConfig emulator;
  // One line per ignored key or bad value, at most kMaxPortsWarnings and a last one that
  // counts the others; a value is quoted to at most kMaxQuotedValueBytes bytes.
  std::vector<std::string> warnings;
  // Why the file was not read at all (not a regular file, too large), with its path; the
  // defaults are then in use.
  std::string refusal;
};

inline constexpr std::size_t kMaxPortsFileBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxPortsWarnings = 100;
inline constexpr std::size_t kMaxQuotedValueBytes = 80;

// Parses the text of a ports.ini; a relative LogFile is resolved against baseDir.
PortsConfig ParsePortsConfig(std::string_view text, const std::string& baseDir);

// Reads the file; a missing file gives the defaults (devices backend, default device names),
// and so does anything but a regular file of at most kMaxPortsFileBytes (with the refusal set),
// found out without blocking: a FIFO or a device there is never read.
PortsConfig LoadPortsConfig(const std::string& path);

// Parses a signed integer, decimal or "0x" hexadecimal, with optional blanks around it.
bool ParseIniInteger(std::string_view text, long& value);

}  // namespace hwl
