#include "engine/options_commands.h"

#include <exception>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "engine/core.h"
#include "engine/plugin_activation.h"
#include "engine/publishing.h"
#include "engine/series_plotting.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

const TPluginEntry* RowOf(const PluginHost& host, int row) {
  if (row < 0 || row >= static_cast<int>(host.PluginList.size())) return nullptr;
  return &host.PluginList[static_cast<std::size_t>(row)];
}

// Loads and binds the plug-in of a row. False when the load failed (its message shown); a
// binding that faulted (the host then resets the record) throws Error.
bool LoadAndBind(Core& core, const std::string& fileName) {
  PluginHost& host = core.host;
  if (!LoadPlugin(host, core, fileName)) return false;
  // Taken before binding, since a binding that faults resets the record and the message still
  // needs the name.
  const std::string loaded = ExtractFileName(host.ActivePlugin.PluginFileName);
  BindEntryPoints(host);
  if (!host.ActivePlugin.Loaded)
    throw Error("Le plugin " + loaded +
                " a provoqu\xE9 une erreur pendant la lecture de sa description.");
  return true;
}

std::string Seconds(double seconds, char decimalSeparator) {
  // An empty text from the formatter is passed on without the unit, so that RecordDurations can
  // recognise it.
  const std::string digits = FormatFixed18(seconds, 3, decimalSeparator);
  return digits.empty() ? std::string() : digits + " s";
}

// The plug-in in use loaded again (the dialog's probe released it): its labels and default
// colours would overwrite the captions, enabling and colours the user has, so the table is put
// back as it was, however the activation ends.
void ActivateKeepingInputs(Core& core, const std::string& text) {
  const auto inputs = core.channels.Inputs;
  struct PutBack {
    Core& c;
    const decltype(inputs)& saved;
    ~PutBack() {
      c.channels.Inputs = saved;
      ReinitSeries(c.series, c.channels, c.host.ActivePlugin, c.platform);
    }
  } putBack{core, inputs};
  ActivatePlugin(core, text);
}

}  // namespace

std::string InterfaceEntryText(const PluginHost& host, int row) {
  const TPluginEntry* entry = RowOf(host, row);
  return entry ? entry->FileName + " - " + entry->ShortDesc : std::string();
}

bool ProbePlugin(Core& core, int row) {
  const TPluginEntry* entry = RowOf(core.host, row);
  if (entry == nullptr) return false;
  const std::string fileName = entry->FileName;
  try {
    if (!LoadAndBind(core, fileName)) return false;
    UnloadPlugin(core.host, core, false);
  } catch (const SilentAbort&) {
    throw;
  } catch (...) {
    ReportPluginFault(core.platform, kPluginTestFailed, std::current_exception());
  }
  return true;
}

void TestPlugin(Core& core, int row) {
  const TPluginEntry* entry = RowOf(core.host, row);
  if (entry == nullptr) return;
  const std::string fileName = entry->FileName;
  PluginHost& host = core.host;
  bool ok = false;
  try {
    if (!LoadAndBind(core, fileName)) return;
    ApplyPortAddresses(host, core.platform, core.PortsToUse());
    ok = PluginRunTest(host);
  } catch (const SilentAbort&) {
    throw;
  } catch (...) {
    // Nothing stays loaded behind the dialog: the next probe or OK loads anew anyway.
    UnloadPlugin(host, core, false);
    ReportPluginFault(core.platform, kPluginTestFailed, std::current_exception());
  }
  if (core.settings.ShowMsgPluginTestResult) {
    const std::string name = ExtractFileNameWithoutExt(host.ActivePlugin.PluginFileName);
    core.platform.ShowMessage("Test interne du plugin \"" + name + "\" : " +
                              (ok ? " OK" : " Erreur !"));
  }
  UnloadPlugin(host, core, false);
}

std::string PluginFileNameOfEntry(const std::string& entry) {
  // The search runs on an upper-case copy but the cut is made in the original, which keeps its
  // letter case. For "Demo.hwl - Carte" the match is at 5 and the first 5 + 3 characters give
  // "Demo.hwl". An entry without the pattern gives an empty name.
  const std::string upper = AsciiUpper(entry);
  const std::size_t at = upper.find("HWL - ");
  return at == std::string::npos ? std::string() : upper.substr(0, at + 3);
}

void StoreOptions(Core& core, const std::string& interfaceEntry, const TAppSettings& edited,
                  const PluginBeforeOptions& before) {
  const std::string chosen = PluginFileNameOfEntry(interfaceEntry);
  core.host.ActivePlugin.PluginFileName = chosen;
  const TAppSettings previous = core.settings;
  core.settings = edited;
  // However the activation ends, the publisher follows the settings and the plug-in in use.
  struct Publish {
    Core& core;
    const TAppSettings& previous;
    ~Publish() {
      try {
        ApplyPublishSettings(core, previous);
      } catch (...) {  // during an activation's error: that error is the one told
      }
    }
  } publish{core, previous};

  if (!before.loaded || chosen != AsciiUpper(ExtractFileName(before.pluginFileName))) {
    // Another plug-in, or one the table has not been set up for (none was loaded): the table
    // takes its captions and defaults, and the configuration, which names its plug-in, no
    // longer matches its file.
    core.documents.ConfigModified = true;
    ActivatePlugin(core, interfaceEntry);
    return;
  }
  ActivateKeepingInputs(core, interfaceEntry);
}

PluginBeforeOptions RememberPlugin(const TPlugin& plugin) {
  return {plugin.PluginFileName, plugin.Loaded};
}

void RestorePluginAfterCancel(Core& core, const PluginBeforeOptions& before) {
  TPlugin& plugin = core.host.ActivePlugin;
  const bool stillLoaded = plugin.Loaded && plugin.PluginFileName == before.pluginFileName;
  plugin.PluginFileName = before.pluginFileName;
  if (!before.loaded || stillLoaded) return;  // nothing was probed: the plug-in is still there
  ActivateKeepingInputs(core, before.pluginFileName);
}

RecordDurationTexts RecordDurations(int32_t intervalMs, int32_t maxPoints, int32_t beforeFirst,
                                    int32_t afterLast, char decimalSeparator) {
  RecordDurationTexts texts;
  texts.captureInterval = Seconds(intervalMs / 1000.0, decimalSeparator);
  const char* const error = "<erreur>";
  // The three durations start as the error text and are replaced together, so a single one that
  // cannot be formatted leaves all three in error. An interval of 0 also ends here, with
  // captureInterval already filled in.
  texts.maxPoints = texts.beforeFirstAlarm = texts.afterLastAlarm = error;
  if (intervalMs == 0) return texts;  // no rate
  // Points per second: an interval of 200 ms gives 5, so 3000 points last 600 seconds.
  const double rate = 1000.0 / intervalMs;
  const std::string a = Seconds(maxPoints / rate, decimalSeparator);
  const std::string b = Seconds(beforeFirst / rate, decimalSeparator);
  const std::string c = Seconds(afterLast / rate, decimalSeparator);
  if (a.empty() || b.empty() || c.empty()) return texts;
  texts.maxPoints = a;
  texts.beforeFirstAlarm = b;
  texts.afterLastAlarm = c;
  return texts;
}

}  // namespace velnoris
