// The settings file: whatever a file holds, the close writes what was read, the next start reads
// the same settings, and a second close changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/app_settings.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velnoris;

// Runs arbitrary bytes through two read and write cycles of the settings file, each cycle with its
// own FuzzCore. The settings held after the first read must equal those read back from the first
// written file, and the second write must reproduce that file byte for byte. Both cycles use the
// same path, so the order of the steps matters.
bool SameSettings(const Core& a, const Core& b) {
  const TAppSettings& x = a.settings;
  const TAppSettings& y = b.settings;
  return x.MaxAnalogValues == y.MaxAnalogValues && x.MaxDigitalValues == y.MaxDigitalValues &&
         x.PortLPTToUse == y.PortLPTToUse && x.PortCOMToUse == y.PortCOMToUse &&
         x.PortJOYToUse == y.PortJOYToUse &&
         x.ChartClearAtStartOfCapture == y.ChartClearAtStartOfCapture &&
         x.ChartMaxPoints == y.ChartMaxPoints &&
         x.ChartMaxPointsBeforeFirstAlarm == y.ChartMaxPointsBeforeFirstAlarm &&
         x.ChartMaxPointsAfterLastAlarm == y.ChartMaxPointsAfterLastAlarm &&
         x.ShowMsgNTDriver == y.ShowMsgNTDriver &&
         x.ShowMsgPluginTestResult == y.ShowMsgPluginTestResult &&
         x.CaptureInterval == y.CaptureInterval &&
         x.ChartInsertMarkerOnStartCapture == y.ChartInsertMarkerOnStartCapture &&
         x.AlarmCounterResetOnStartCapture == y.AlarmCounterResetOnStartCapture &&
         a.host.ActivePlugin.PluginFileName == b.host.ActivePlugin.PluginFileName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::WriteScratchFile("velnoris.ini", bytes);
  fuzz::FuzzCore first;
  ReadAppSettings(path, first.core.decimalSeparator, first.core.settings, first.core.host.ActivePlugin.PluginFileName);
  WriteAppSettings(path, first.core.decimalSeparator, first.core.settings, first.core.host.ActivePlugin.PluginFileName);
  // Kept in memory because the second write replaces the file at this path. The raw input is not
  // the reference: the first write may normalise it.
  const std::string closed = fuzz::ReadWholeFile(path);

  // A fresh core, so a value lost in the file cannot be hidden by what the first core still holds.
  fuzz::FuzzCore second;
  ReadAppSettings(path, second.core.decimalSeparator, second.core.settings, second.core.host.ActivePlugin.PluginFileName);
  if (!SameSettings(first.core, second.core)) fuzz::Fail("settings differ after a close");
  WriteAppSettings(path, second.core.decimalSeparator, second.core.settings, second.core.host.ActivePlugin.PluginFileName);
  // Comparing bytes also catches drift that SameSettings cannot see, such as a number written
  // differently.
  if (fuzz::ReadWholeFile(path) != closed) fuzz::Fail("a second close changed the file");
  return 0;
}
