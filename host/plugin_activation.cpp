// Activation of a plug-in: load, bind, ports, InitHard, labels, channel defaults.
#include <string>
#include <vector>

#include "chart/chart_series.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "engine/channel_model.h"
#include "engine/core.h"
#include "host/plugin_files.h"
#include "host/plugin_library.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

// An interface-list entry "ABC.HWL - description" names ABC.HWL; anything else is a path.
std::string PluginNameOf(const std::string& text) {
  // Upper-casing lets the search ignore letter case: "abc.hwl - Demo" becomes "ABC.HWL - DEMO",
  // the match is at 4, and the first 4 + 3 characters give "ABC.HWL".
  const std::string upper = AsciiUpper(text);
  const auto at = upper.find("HWL - ");
  if (at != std::string::npos) return upper.substr(0, at + 3);
  return ExtractFileName(text);
}

void WriteDefaultCaptions(Core& core) {
  auto& inputs = core.channels.Inputs;
  // The literal is split after \xE9 because the next letter, e, is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  for (int i = 0; i < kFirstDigitalChannel; ++i)
    inputs[static_cast<std::size_t>(i)].Caption = StrPrintf("Entr\xE9" "e anal. #%.3d", i + 1);
  // Numbering restarts at 1 for the digital channels: index 64 gives #001.
  for (int i = kFirstDigitalChannel; i < kChannelCount; ++i)
    inputs[static_cast<std::size_t>(i)].Caption = StrPrintf("Entr\xE9" "e num. #%.3d", i - 63);
}

// A label holds its length in byte 0 and its text from byte 1, so no terminator is needed; length
// 0 gives an empty string.
std::string LabelText(const hwl_label& label) {
  return std::string(reinterpret_cast<const char*>(label + 1), label[0]);
}

}  // namespace

void ActivatePlugin(Core& core, const std::string& text) {
  try {
    if (LoadPlugin(core, PluginNameOf(text))) {
      BindEntryPoints(core);
      // A fault during binding resets the record, so this step then finds no plug-in loaded and
      // its exception ends the activation.
      ApplyPortAddresses(core);
      InitHardware(core);  // its result does not stop the activation
      LoadInputLabels(core);
      ApplyPluginChannelDefaults(core);
    } else {
      core.platform.ShowMessage("Le chargement du plugin a \xE9" "chou\xE9.");
    }
  } catch (...) {
    UpdateInterfacePanels(core);  // the panels follow the record even when activation stops
    throw;
  }
  UpdateInterfacePanels(core);
}

bool ApplyPortAddresses(Core& core) {
  RequirePluginLoaded(core);
  if (!core.host.Bound.SetActivePortBaseAddr) return false;
  try {
    core.host.ActivePlugin.Handle->SetActivePortBaseAddr(
        core.settings.PortLPTToUse, core.settings.PortCOMToUse, core.settings.PortJOYToUse);
  } catch (const Error&) {
    return false;
  }
  return true;
}

bool InitHardware(Core& core) {
  RequirePluginLoaded(core);
  if (!core.host.Bound.InitHard) return false;
  // Starts at 0 so that an entry which never writes the flag counts as a failed initialisation.
  hwl_flag ok = 0;
  try {
    core.host.ActivePlugin.Handle->InitHard(&ok);
  } catch (const Error&) {
    return false;
  }
  return ok != 0;
}

void LoadInputLabels(Core& core) {
  RequirePluginLoaded(core);
  try {
    const TPlugin& plugin = core.host.ActivePlugin;
    std::vector<hwl_label> labels(HWL_LABEL_COUNT);  // zeroed: an unwritten label reads empty
    if (!core.host.Bound.GetInputsLabel)
      throw Error("La fonction GetInputsLabel n'existe pas dans le plugin " +
                  ExtractFileName(plugin.PluginFileName) + ".");
    // The entry takes the last index, not the count. It runs before any caption changes, so a
    // fault here leaves the old captions in place.
    plugin.Handle->GetInputsLabel(labels.data(), HWL_LABEL_COUNT - 1);

    WriteDefaultCaptions(core);
    auto& inputs = core.channels.Inputs;
    for (int i = 0; i < plugin.AnalogCapacity; ++i)
      inputs[static_cast<std::size_t>(i)].Caption = LabelText(labels[static_cast<std::size_t>(i)]);
    // Digital labels sit at their channel's own index, not after the last analog one: with
    // capacities 8 and 4, entries 0-7 and the four from kFirstDigitalChannel are used, and the
    // other channels keep the default captions.
    for (int i = kFirstDigitalChannel; i < kFirstDigitalChannel + plugin.DigitalCapacity; ++i)
      inputs[static_cast<std::size_t>(i)].Caption = LabelText(labels[static_cast<std::size_t>(i)]);
    ReinitSeries(core);
  } catch (...) {
    // Rethrows after the message, so ApplyPluginChannelDefaults does not run.
    ReportPluginFault(core, kPluginTestFailed, std::current_exception());
  }
}

void ReportPluginFault(Core& core, const std::string& firstLine, std::exception_ptr fault) {
  core.platform.ShowMessage(firstLine + "\r" +
                            "Un message va maintenant vous indiquer l'erreur g\xE9" "n\xE9" "r\xE9" "e par Windows.");
  std::rethrow_exception(fault);
}

}  // namespace velnoris
