// Discovery of the plug-ins beside the program and the describing list.
#include <algorithm>
#include <string>

#include "common/number_format.h"
#include "common/paths.h"
#include "host/plugin_files.h"
#include "host/plugin_registry.h"

namespace velnoris {
namespace {

std::string ResolutionText(uint8_t bits) { return bits > 0 ? StrPrintf("%d bits", bits) : "-"; }

// "%f V": two decimals with the user's decimal separator, whatever the process locale.
std::string FullScaleText(double volts, char decimalSeparator) {
  // Written as a negation so that NaN gives "-" as well as zero and negative values.
  if (!(volts > 0.0)) return "-";
  // With a comma as separator, 5.0 becomes "5.00", then "5,00 V".
  std::string number = FormatFixedDecimals(volts, 2);
  std::replace(number.begin(), number.end(), '.', decimalSeparator);
  return number + " V";
}

}  // namespace

// Each file is loaded, bound, described and released in turn through the single active record, so
// a plug-in that was active before the scan does not stay active.
void ScanPlugins(PluginHost& host, HostEnvironment& env) {
  host.PluginList.clear();
  for (const std::string& fileName : ListPluginFiles(env.ProgramDir())) {
    if (LoadPlugin(host, env, fileName)) {
      BindEntryPoints(host);
      AddPluginEntry(host, env.DecimalSeparator());
    }
    // Also runs after a failed load or binding, so no description carries over to the next file.
    UnloadPlugin(host, env, true);
  }
  ResetPluginRecord(host.ActivePlugin);
}

void AddPluginEntry(PluginHost& host, char decimalSeparator) {
  const TPlugin& plugin = host.ActivePlugin;
  // A binding fault has already reset the record, so that plug-in gets no row.
  if (!plugin.Loaded) return;
  try {
    TPluginEntry row;
    row.FileName = AsciiUpper(ExtractFileName(plugin.PluginFileName));
    row.ShortDesc = plugin.ShortDesc;
    row.LongDesc = plugin.LongDesc;
    row.AnalogCapacity = std::to_string(plugin.AnalogCapacity);
    row.DigitalCapacity = std::to_string(plugin.DigitalCapacity);
    row.Resolution = ResolutionText(plugin.CANResolution);
    row.FullScale = FullScaleText(plugin.CANFullScale, decimalSeparator);
    auto& list = host.PluginList;
    // upper_bound puts a row after those with an equal name, so equal names keep their order of
    // arrival.
    const auto at = std::upper_bound(list.begin(), list.end(), row.FileName,
                                     [](const std::string& name, const TPluginEntry& entry) {
                                       return PluginNameLess(name, entry.FileName);
                                     });
    list.insert(at, std::move(row));
  } catch (...) {
    // A row that cannot be filled is left out.
  }
}

int FindPluginEntry(const PluginHost& host, const std::string& fileName) {
  const auto& list = host.PluginList;
  // Rows are sorted, so for "ABC" the row "ABC.HWL" is met before "ABC2.HWL", as '.' sorts below
  // '2'.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (AsciiStartsWithIgnoreCase(list[i].FileName, fileName)) return static_cast<int>(i);
  return -1;
}

}  // namespace velnoris
