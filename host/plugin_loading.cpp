// Loading and releasing the one plug-in library of ActivePlugin.
#include <string>

#include "common/errors.h"
#include "common/paths.h"
#include "common/platform_services.h"
#include "host/plugin_files.h"
#include "host/plugin_library.h"
#include "host/plugin_messages.h"
#include "host/plugin_registry.h"

namespace velnoris {

void ResetPluginRecord(TPlugin& plugin) {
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

void RequirePluginLoaded(const PluginHost& host, PlatformServices& platform) {
  if (host.ActivePlugin.Loaded) return;
  platform.ShowMessage("Aucun plugin n'est actuellement charg\xE9.");
  throw SilentAbort();
}

void UnloadPlugin(PluginHost& host, HostEnvironment& env, bool reset) {
  TPlugin& plugin = host.ActivePlugin;
  if (plugin.Loaded && plugin.Handle) plugin.Handle->Close();  // faults while releasing: ignored
  plugin.Loaded = false;
  env.PluginRecordChanged();
  if (reset) ResetPluginRecord(plugin);
}

bool LoadPlugin(PluginHost& host, HostEnvironment& env, const std::string& name, std::string* why) {
  const std::string fileName = ExtractFileName(name);
  if (fileName.empty()) return false;

  // Always from the program folder, whatever folder `name` gives; the name on disk may differ
  // in letter case from the stored one.
  const std::string& folder = env.ProgramDir();
  const auto onDisk = FindFileIgnoringCase(folder, fileName);
  if (!onDisk) {
    env.Platform().ShowMessage("Le plugin specifi\xE9 n'existe pas :\r" + folder + fileName);
    return false;
  }
  const std::string path = folder + *onDisk;

  TPlugin& plugin = host.ActivePlugin;
  if (plugin.Loaded) UnloadPlugin(host, env, true);

  // A library left open (its binding failed) goes before the new one is opened: were it still
  // open, the loader would hand the same file back without running its initialisation again.
  plugin.Handle.reset();
  RegisterPluginMessageTarget(&env.Platform());  // its initialisation may already show messages
  plugin.Handle = OpenPluginLibrary(path, why);
  if (!plugin.Handle) return false;  // ActivatePlugin tells the user

  plugin.PluginFileName = path;
  plugin.Loaded = true;
  env.PluginRecordChanged();
  return true;
}

}  // namespace velnoris
