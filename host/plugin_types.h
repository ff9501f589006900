#pragma once
// The host's records of plug-ins: the active plug-in, its bound entry points, the scan list and
// the table of PC port base addresses.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velnoris {

class PluginLibrary;  // host/plugin_library.h: the one interface every call into a library uses

struct TPlugin {
  // The loaded library, shared with no one else; null when the last load obtained none. Kept
  // after a release or a reset: it is used again only after the next successful load.
  std::shared_ptr<PluginLibrary> Handle;
  std::string PluginFileName;  // ProgramDir + file name; empty after a reset
  bool Loaded = false;
  bool COMAvail = false;
  bool LPTAvail = false;
  bool JOYAvail = false;
  std::string ShortDesc = "???";  // cp1252, at most 255 bytes
  std::string LongDesc = "???";
  double CANFullScale = 0.0;
  uint8_t CANResolution = 0;
  uint8_t AnalogCapacity = 0;  // 0-64
  uint8_t DigitalCapacity = 0;  // 0-64
};

// The seven entry points kept after binding; each is bound (true) or absent. The calls go
// through ActivePlugin.Handle, which holds the addresses; these say which ones exist.
struct BoundEntryPoints {
  bool SetActivePortBaseAddr = false;
  bool InterfaceDetected = false;
  bool GetInputsLabel = false;
  bool RunTest = false;
  bool InitHard = false;
  bool ResetHard = false;
  bool ReadValues = false;
};

struct TPluginEntry {
  std::string FileName;  // upper case, no folder
  std::string ShortDesc;
  std::string LongDesc;
  std::string AnalogCapacity;   // decimal
  std::string DigitalCapacity;  // decimal
  std::string Resolution;       // "%d bits" or "-"
  std::string FullScale;        // "%f V" (two decimals, user's separator) or "-"
};

enum class PortKind { Parallel, Serial, Joystick };

struct PortAddress {
  const char* name;
  uint16_t address;
  PortKind kind;
  const char* panelName;  // as the ports panel lists it
};

// The one table of the PC ports the user can choose, in the order the rest of the program lists
// them (PortsAvailable follows it).
constexpr std::array<PortAddress, 7> PortAddresses{{
    {"LPT1", 888, PortKind::Parallel, "LPT1"},
    {"LPT2", 632, PortKind::Parallel, "LPT2"},
    {"COM1", 1016, PortKind::Serial, "COM1"},
    {"COM2", 760, PortKind::Serial, "COM2"},
    {"COM3", 1000, PortKind::Serial, "COM3"},
    {"COM4", 744, PortKind::Serial, "COM4"},
    {"Joystick", 513, PortKind::Joystick, "JOY1"},
}};

struct PluginHost {
  TPlugin ActivePlugin{};
  BoundEntryPoints Bound{};
  std::vector<TPluginEntry> PluginList;  // sorted by file name
  std::array<bool, 7> PortsAvailable{};
};

}  // namespace velnoris
