#pragma once
// What the plug-in host needs from the rest of the program, and all it tells it: the program
// folder it loads from, the user's decimal separator, the ports the user chose, the platform for
// messages, and a word whenever the active plug-in record changed (the interface panels follow
// it). The engine's state object implements it; host tests can implement it alone.
#include <cstdint>
#include <string>

namespace velnoris {

class PlatformServices;

struct PortChoice {
  uint16_t lpt = 888;
  uint16_t com = 1016;
  uint16_t joy = 513;
};

class HostEnvironment {
 public:
  virtual const std::string& ProgramDir() const = 0;  // ends with "/"
  virtual char DecimalSeparator() const = 0;
  virtual PortChoice PortsToUse() const = 0;
  virtual PlatformServices& Platform() = 0;
  // The active plug-in was loaded, released or reset.
  virtual void PluginRecordChanged() = 0;

 protected:
  ~HostEnvironment() = default;
};

}  // namespace velnoris
