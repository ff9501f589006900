#pragma once
// What the options dialog does to the plug-in host and the settings, apart from the widgets:
// the probe of a listed plug-in, its self-test, the confirmation that stores the choices and
// activates the chosen plug-in, the return to the plug-in of before on a cancel, and the
// durations shown for the record-window sizes. Texts are cp1252.
#include <cstdint>
#include <string>

#include "files/app_settings.h"

namespace velnoris {

struct Core;
struct PluginHost;
struct TPlugin;

// The entry of the interface list for a row of PluginList: "%s - %s", file name and ShortDesc.
std::string InterfaceEntryText(const PluginHost& host, int row);

// Loads the plug-in of PluginList row `row`, binds it and releases it without a reset, so that
// ActivePlugin describes it with nothing loaded. False, with no change to the dialog's labels,
// when the row does not exist or the load failed (its own message shown). A fault of the
// plug-in goes to ReportPluginFault with the test's first line (it throws).
bool ProbePlugin(Core& core, int row);

// The self-test of the plug-in of PluginList row `row` with the ports of the settings: load,
// bind, ports, RunTest, its result shown when ShowMsgPluginTestResult is set, release without
// a reset. A fault goes to ReportPluginFault (it throws), after the library was released.
void TestPlugin(Core& core, int row);

// The file name the entry names in upper case ("ABC.HWL" for "abc.hwl - ..."), or empty when
// the text is not an interface entry.
std::string PluginFileNameOfEntry(const std::string& entry);

// What the dialog remembers when it opens, so that leaving it without OK puts the plug-in of
// before back, and OK knows whether the plug-in changed.
struct PluginBeforeOptions {
  std::string pluginFileName;
  bool loaded = false;
};
PluginBeforeOptions RememberPlugin(const TPlugin& plugin);

// Stores the dialog's settings (the copy of the settings it opened with, edited) and the entry's
// plug-in file into the plug-in record, then activates that plug-in (an empty entry reports that
// the load failed). The plug-in in use when the dialog
// opened, chosen again, keeps the channel table as it is (a loaded configuration stays whole);
// another plug-in, or any when none was loaded, gives the table its captions and defaults and
// marks the configuration modified.
void StoreOptions(Core& core, const std::string& interfaceEntry, const TAppSettings& edited,
                  const PluginBeforeOptions& before);
// PluginFileName back; when a plug-in was loaded at the opening, it is activated again and the
// channel table keeps what it held (the activation's captions and defaults are not applied).
void RestorePluginAfterCancel(Core& core, const PluginBeforeOptions& before);

// "%.3f s" with the user's separator: the capture interval, then the durations of the three
// point counts at that interval; "<erreur>" for those three when the interval gives no rate.
struct RecordDurationTexts {
  std::string captureInterval;
  std::string maxPoints;
  std::string beforeFirstAlarm;
  std::string afterLastAlarm;
};
RecordDurationTexts RecordDurations(int32_t intervalMs, int32_t maxPoints, int32_t beforeFirst,
                                    int32_t afterLast, char decimalSeparator);

}  // namespace velnoris
