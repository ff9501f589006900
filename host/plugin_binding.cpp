// Binding: the fourteen entries looked up in order, each acted on as soon as it is found.
#include <algorithm>
#include <array>
#include <string>

#include "common/errors.h"
#include "host/plugin_library.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

constexpr uint8_t kMaxCapacity = 64;

// The description buffer starts with the record's current text, as the entry writes over the
// record's own field: an entry that writes nothing leaves the previous text.
std::string ReadDescription(PluginLibrary& library, HwlEntry entry, const std::string& current) {
  std::array<unsigned char, HWL_DESC_BYTES> buffer{};  // length byte + at most 255 bytes
  const std::size_t n = std::min<std::size_t>(current.size(), 255);
  buffer[0] = static_cast<unsigned char>(n);
  std::copy_n(current.begin(), n, buffer.begin() + 1);
  if (entry == HwlEntry::GetShortDesc)
    library.GetShortDesc(buffer.data(), 255);
  else
    library.GetLongDesc(buffer.data(), 255);
  return std::string(reinterpret_cast<const char*>(buffer.data() + 1), buffer[0]);
}

// A capacity above the 64 channels of each kind would address channels that do not exist.
uint8_t ClampCapacity(unsigned char count) { return std::min<uint8_t>(count, kMaxCapacity); }

void BindDescriptiveEntries(PluginLibrary& library, TPlugin& plugin, BoundEntryPoints& bound) {
  if (library.LookUp(HwlEntry::GetPortsAvail)) {
    hwl_flag lpt = plugin.LPTAvail, com = plugin.COMAvail, joy = plugin.JOYAvail;
    library.GetPortsAvail(&lpt, &com, &joy);
    plugin.LPTAvail = lpt != 0;
    plugin.COMAvail = com != 0;
    plugin.JOYAvail = joy != 0;
  }
  bound.SetActivePortBaseAddr = library.LookUp(HwlEntry::SetActivePortBaseAddr);
  if (library.LookUp(HwlEntry::GetShortDesc))
    plugin.ShortDesc = ReadDescription(library, HwlEntry::GetShortDesc, plugin.ShortDesc);
  if (library.LookUp(HwlEntry::GetLongDesc))
    plugin.LongDesc = ReadDescription(library, HwlEntry::GetLongDesc, plugin.LongDesc);

  unsigned char resolution = 0;
  if (library.LookUp(HwlEntry::GetCANResolution)) library.GetCANResolution(&resolution);
  plugin.CANResolution = resolution;

  double fullScale = 0.0;
  if (library.LookUp(HwlEntry::GetCANFullScale)) library.GetCANFullScale(&fullScale);
  plugin.CANFullScale = fullScale;

  unsigned char analog = 0;
  if (library.LookUp(HwlEntry::GetAnalogInputsCapacity)) library.GetAnalogInputsCapacity(&analog);
  plugin.AnalogCapacity = ClampCapacity(analog);

  unsigned char digital = 0;
  if (library.LookUp(HwlEntry::GetDigitalInputsCapacity)) library.GetDigitalInputsCapacity(&digital);
  plugin.DigitalCapacity = ClampCapacity(digital);
}

}  // namespace

void BindEntryPoints(PluginHost& host, std::string* fault) {
  TPlugin& plugin = host.ActivePlugin;
  if (!plugin.Loaded || !plugin.Handle) return;
  PluginLibrary& library = *plugin.Handle;
  BoundEntryPoints& bound = host.Bound;
  try {
    BindDescriptiveEntries(library, plugin, bound);
  } catch (...) {
    // A fault ends the binding. The library is marked not loaded and is not released; the
    // reason is kept for whoever tells the user.
    if (fault) {
      try {
        throw;
      } catch (const Error& error) {
        *fault = error.Text();
      } catch (...) {
        fault->clear();
      }
    }
    ResetPluginRecord(plugin);
    return;
  }
  bound.GetInputsLabel = library.LookUp(HwlEntry::GetInputsLabel);
  bound.InterfaceDetected = library.LookUp(HwlEntry::InterfaceDetected);
  bound.RunTest = library.LookUp(HwlEntry::RunTest);
  bound.InitHard = library.LookUp(HwlEntry::InitHard);
  bound.ResetHard = library.LookUp(HwlEntry::ResetHard);
  bound.ReadValues = library.LookUp(HwlEntry::ReadValues);
}

}  // namespace velnoris
