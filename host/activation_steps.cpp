// The steps of a plug-in's activation that only the host can take: ports, InitHard, labels, and
// the report of a fault raised inside one of them.
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "common/platform_services.h"
#include "host/plugin_library.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

// Analog and digital labels share one array, digital ones starting here. The caption number i - 63
// below gives 1 for the first digital input when this is 64.
constexpr int kFirstDigitalLabel = HWL_VALUE_COUNT;

// The first element holds the length and the text follows without needing a terminator: 3, 'A',
// 'B', 'C' gives "ABC", and a length of 0 gives an empty string.
std::string LabelText(const hwl_label& label) {
  return std::string(reinterpret_cast<const char*>(label + 1), label[0]);
}

}  // namespace

// False means either that the library lacks the entry or that the call raised an Error, whose text
// is dropped. The loaded check sits outside the try, so an exception from it reaches the caller.
bool ApplyPortAddresses(PluginHost& host, PlatformServices& platform, PortChoice ports) {
  RequirePluginLoaded(host, platform);
  if (!host.Bound.SetActivePortBaseAddr) return false;
  try {
    host.ActivePlugin.Handle->SetActivePortBaseAddr(ports.lpt, ports.com, ports.joy);
  } catch (const Error&) {
    return false;
  }
  return true;
}

bool InitHardware(PluginHost& host, PlatformServices& platform, std::string* fault) {
  RequirePluginLoaded(host, platform);
  if (!host.Bound.InitHard) return false;
  // Starts at 0 so that a plug-in that leaves the flag unwritten counts as failed. A plain refusal
  // leaves *fault untouched; only a raised Error fills it.
  hwl_flag ok = 0;
  try {
    host.ActivePlugin.Handle->InitHard(&ok);
  } catch (const Error& error) {
    if (fault) *fault = error.Text();
    return false;
  }
  return ok != 0;
}

std::array<std::string, HWL_LABEL_COUNT> ReadInputLabels(const PluginHost& host,
                                                         PlatformServices& platform) {
  RequirePluginLoaded(host, platform);
  const TPlugin& plugin = host.ActivePlugin;
  std::vector<hwl_label> labels(HWL_LABEL_COUNT);  // zeroed: an unwritten label reads empty
  if (!host.Bound.GetInputsLabel)
    throw Error("La fonction GetInputsLabel n'existe pas dans le plugin " +
                ExtractFileName(plugin.PluginFileName) + ".");
  // The second argument is the last valid index of the array, not its size.
  plugin.Handle->GetInputsLabel(labels.data(), HWL_LABEL_COUNT - 1);

  std::array<std::string, HWL_LABEL_COUNT> captions;
  // Every caption gets a numbered default first. The string literal is split after \xE9 because
  // the next letter, e, is a hex digit and would be read as part of the escape.
  for (int i = 0; i < kFirstDigitalLabel; ++i)
    captions[static_cast<std::size_t>(i)] = StrPrintf("Entr\xE9" "e anal. #%.3d", i + 1);
  for (int i = kFirstDigitalLabel; i < HWL_LABEL_COUNT; ++i)
    captions[static_cast<std::size_t>(i)] = StrPrintf("Entr\xE9" "e num. #%.3d", i - 63);
  // Overwrites only the inputs the plug-in has: a capacity of 2 leaves "#003" and later at their
  // defaults. An empty label also replaces its default. The capacity must not pass
  // kFirstDigitalLabel, or digital captions would be overwritten.
  for (int i = 0; i < plugin.AnalogCapacity; ++i)
    captions[static_cast<std::size_t>(i)] = LabelText(labels[static_cast<std::size_t>(i)]);
  for (int i = kFirstDigitalLabel; i < kFirstDigitalLabel + plugin.DigitalCapacity; ++i)
    captions[static_cast<std::size_t>(i)] = LabelText(labels[static_cast<std::size_t>(i)]);
  return captions;
}

// Ends by throwing, so code after a call to it does not run; fault must hold an exception.
void ReportPluginFault(PlatformServices& platform, const std::string& firstLine,
                       std::exception_ptr fault, const TPlugin* plugin) {
  platform.ShowMessage(firstLine + "\r" +
                       "Un message va maintenant vous indiquer l'erreur g\xE9" "n\xE9" "r\xE9" "e par Windows.");
  // The reload hint is added only when the library is marked faulted and the exception is an
  // Error. Another type leaves the inner rethrow unchanged.
  if (plugin != nullptr && plugin->Handle && plugin->Handle->Faulted()) {
    try {
      std::rethrow_exception(fault);
    } catch (const Error& error) {
      throw Error(WithReloadHint(error.Text()));
    }
  }
  std::rethrow_exception(fault);
}

std::string WithReloadHint(const std::string& reason) {
  return reason.empty() ? kPluginReloadHint : reason + "\r" + kPluginReloadHint;
}

}  // namespace velnoris
