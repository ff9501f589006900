// Loading and releasing the one plug-in library of ActivePlugin.
#include <string>

#include "common/errors.h"
#include "common/paths.h"
#include "engine/core.h"
#include "host/plugin_files.h"
#include "host/plugin_library.h"
#include "host/plugin_messages.h"
#include "host/plugin_registry.h"

namespace velnoris {

void ResetPluginRecord(Core& core) {
  TPlugin& plugin = core.host.ActivePlugin;
  // Handle and the bound entries stay: they are used again only after the next load.
  plugin.PluginFileName.clear();
  plugin.Loaded = false;
  plugin.ShortDesc = "???";
  plugin.LongDesc = "???";
  plugin.CANFullScale = 0.0;
  plugin.CANResolution = 0;
  plugin.AnalogCapacity = 0;
  plugin.DigitalCapacity = 0;
  plugin.COMAvail = false;
  plugin.LPTAvail = false;
  plugin.JOYAvail = false;
}

void RequirePluginLoaded(Core& core) {
  if (core.host.ActivePlugin.Loaded) return;
  core.platform.ShowMessage("Aucun plugin n'est actuellement charg\xE9.");
  throw SilentAbort();
}

void UnloadPlugin(Core& core, bool reset) {
  TPlugin& plugin = core.host.ActivePlugin;
  if (plugin.Loaded && plugin.Handle) plugin.Handle->Close();  // faults while releasing: ignored
  plugin.Loaded = false;
  UpdateInterfacePanels(core);
  if (reset) ResetPluginRecord(core);
}

bool LoadPlugin(Core& core, const std::string& name) {
  const std::string fileName = ExtractFileName(name);
  if (fileName.empty()) return false;

  // Always from the program folder, whatever folder `name` gives; the name on disk may differ
  // in letter case from the stored one.
  const std::string& folder = core.channels.ProgramDir;
  const auto onDisk = FindFileIgnoringCase(folder, fileName);
  if (!onDisk) {
    core.platform.ShowMessage("Le plugin specifi\xE9 n'existe pas :\r" + folder + fileName);
    return false;
  }
  const std::string path = folder + *onDisk;

  TPlugin& plugin = core.host.ActivePlugin;
  if (plugin.Loaded) UnloadPlugin(core, true);

  // A library left open (its binding failed) goes before the new one is opened: were it still
  // open, the loader would hand the same file back without running its initialisation again.
  plugin.Handle.reset();
  RegisterPluginMessageTarget(&core.platform);  // its initialisation may already show messages
  plugin.Handle = OpenPluginLibrary(path);
  if (!plugin.Handle) return false;  // ActivatePlugin tells the user

  plugin.PluginFileName = path;
  plugin.Loaded = true;
  UpdateInterfacePanels(core);
  return true;
}

}  // namespace velnoris
