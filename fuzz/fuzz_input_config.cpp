// The input configuration reader: whatever a .hwc file holds, a read either fails with the
// user's message or gives a record that survives a save. Saving into the same file (keys updated
// in place among whatever else it holds) and into a new one must both read back as the record
// that was saved, and a second save of what was read back writes the same text. All of it runs
// on the files' text in memory, the reads and writes the program does on disk but for the disk,
// so each input costs microseconds; one input in 256 also goes through real files.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "files/ini_profile_file.h"
#include "files/input_config_file.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velnoris;

bool SameFloat(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  // Written in general format with 15 significant digits.
  return std::fabs(a - b) <= 1e-14 * std::fmax(std::fabs(a), std::fabs(b));
}

bool SameInput(const TInput& a, const TInput& b) {
  return a.Caption == b.Caption && a.InputEnabled == b.InputEnabled &&
         a.DelayBeforeAlarm == b.DelayBeforeAlarm && a.CountBeforeAlarm == b.CountBeforeAlarm &&
         a.StartAlarmEnabled == b.StartAlarmEnabled && a.EndAlarmEnabled == b.EndAlarmEnabled &&
         a.LineColor == b.LineColor && a.NominalStateIsOn == b.NominalStateIsOn &&
         SameFloat(a.CANFullScale, b.CANFullScale) && SameFloat(a.MinLimit, b.MinLimit) &&
         SameFloat(a.MaxLimit, b.MaxLimit);
}

void CheckSame(const InputConfigContent& saved, const InputConfigContent& read, const char* what) {
  if (saved.PluginFileName != read.PluginFileName || saved.PortLPTToUse != read.PortLPTToUse ||
      saved.PortCOMToUse != read.PortCOMToUse || saved.PortJOYToUse != read.PortJOYToUse) {
    fuzz::Fail(what);
  }
  for (int group = 0; group < kGroupCount; ++group) {
    if (saved.Groups[group] != read.Groups[group]) fuzz::Fail(what);
  }
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (!SameInput(saved.Inputs[channel], read.Inputs[channel])) fuzz::Fail(what);
  }
}

// A read of a file the program wrote must not fail.
InputConfigContent ReadBack(const std::string& text, char separator, const char* what) {
  try {
    return ReadInputConfigText(text, separator);
  } catch (const Error&) {
    fuzz::Fail(what);
  }
}

// The file functions agree with the text ones.
void CheckOnDisk(std::string_view bytes, char separator, const InputConfigContent& content,
                 const std::array<bool, kChannelCount>& all, const std::string& inPlaceText) {
  const std::string path = fuzz::WriteScratchFile("input.hwc", bytes);
  CheckSame(content, ReadInputConfigFile(path, separator), "the file reads other than its text");
  WriteInputConfigFile(path, separator, content, all);
  if (fuzz::ReadWholeFile(path) != inPlaceText) fuzz::Fail("the file's save wrote other than its text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte picks the user's decimal separator, so both are exercised.
  const char separator = (size > 0 && (data[0] & 1) != 0) ? ',' : '.';
  InputConfigContent content;
  try {
    content = ReadInputConfigText(bytes, separator);
  } catch (const Error&) {
    return 0;  // a value that is no number: the user is told, nothing changes
  }
  // The program writes every active input. One input in sixteen does so here too; the others
  // write the inputs whose sections the file holds, since a section written from its defaults
  // is the same work for every input, and most of the time per input.
  std::array<bool, kChannelCount> all{};
  if (size > 0 && (data[0] & 0x1E) == 0) {
    all.fill(true);
  } else {
    const IniProfileFile ini = IniProfileFile::FromText(bytes, separator);
    for (int c = 0; c < kChannelCount; ++c) all[static_cast<std::size_t>(c)] = ini.SectionExists(InputSectionName(c));
  }

  const std::string inPlace = WriteInputConfigText(bytes, separator, content, all);
  CheckSame(content, ReadBack(inPlace, separator, "in-place save unreadable"),
            "in-place save reads back different");

  const std::string fresh = WriteInputConfigText("", separator, content, all);
  const InputConfigContent reread = ReadBack(fresh, separator, "new file unreadable");
  CheckSame(content, reread, "new file reads back different");

  if (WriteInputConfigText("", separator, reread, all) != fresh) {
    fuzz::Fail("a second save wrote other text");
  }
  if (size > 1 && data[1] == 0x5A) CheckOnDisk(bytes, separator, content, all, inPlace);
  return 0;
}
