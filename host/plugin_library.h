#pragma once
// The one interface through which the host reaches a plug-in library: open it by path, look its
// entries up by their exact names, call them under the crash guard, close it. Every caller goes
// through PluginLibrary, never through a raw function pointer, so that an isolated mode (the
// plug-in running in a helper process) can replace the in-process one without touching them.
#include <cstdint>
#include <memory>
#include <string>

#include "plugins/common/abi/hwl_abi.h"

namespace velnoris {

// The fourteen entries, in the order the host binds them.
enum class HwlEntry : int {
  GetPortsAvail,
  SetActivePortBaseAddr,
  GetShortDesc,
  GetLongDesc,
  GetCANResolution,
  GetCANFullScale,
  GetAnalogInputsCapacity,
  GetDigitalInputsCapacity,
  GetInputsLabel,
  InterfaceDetected,
  RunTest,
  InitHard,
  ResetHard,
  ReadValues,
};
constexpr int kHwlEntryCount = 14;

// The exported, undecorated name of an entry.
const char* HwlEntryName(HwlEntry entry);
// Why `entry` of the plug-in file `file` is not called: the library faulted earlier, it was
// closed, or the entry does not exist. Both kinds of library tell the user the same.
std::string NotCallableText(const std::string& entry, const std::string& file, bool faulted,
                            bool closed);

// Every call below runs the entry under the guard and throws velnoris::Error when the entry was
// not found by LookUp, when the library faulted in an earlier call (it is never called again
// until it is loaded anew), or when the entry crashes now (the text names the entry and the
// signal). Buffers are the caller's; the library writes into them during the call only.
class PluginLibrary {
 public:
  virtual ~PluginLibrary() = default;

  // The path the library was opened from.
  virtual const std::string& Path() const = 0;
  // Looks the entry up by its exact name; true when the library exports it.
  virtual bool LookUp(HwlEntry entry) = 0;
  // True once an entry (or the module initialisation) has crashed.
  virtual bool Faulted() const = 0;
  // Releases the library (module finalisation runs). Faults are ignored; a faulted library is
  // not run again, it stays mapped. Further calls throw.
  virtual void Close() noexcept = 0;

  virtual void GetPortsAvail(hwl_flag* lpt, hwl_flag* com, hwl_flag* joy) = 0;
  virtual void SetActivePortBaseAddr(uint16_t lpt, uint16_t com, uint16_t joy) = 0;
  // desc: 256 bytes owned by the caller, maxLength at most 255.
  virtual void GetShortDesc(unsigned char* desc, uintptr_t maxLength) = 0;
  virtual void GetLongDesc(unsigned char* desc, uintptr_t maxLength) = 0;
  virtual void GetCANFullScale(double* fullScale) = 0;
  virtual void GetCANResolution(unsigned char* bits) = 0;
  virtual void GetAnalogInputsCapacity(unsigned char* count) = 0;
  virtual void GetDigitalInputsCapacity(unsigned char* count) = 0;
  // labels: lastIndex + 1 entries owned by the caller.
  virtual void GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) = 0;
  virtual void InterfaceDetected(hwl_flag* detected) = 0;
  virtual void RunTest(hwl_flag* ok) = 0;
  virtual void InitHard(hwl_flag* ok) = 0;
  virtual void ResetHard(hwl_flag* ok) = 0;
  // analog: lastAnalog + 1 doubles, digital: lastDigital + 1 bytes, both owned by the caller.
  virtual void ReadValues(double* analog, uintptr_t lastAnalog, hwl_flag* digital,
                          uintptr_t lastDigital, hwl_flag* ok) = 0;

  // The capture interval in milliseconds: a library that bounds its calls in time allows
  // ReadValues ten intervals (at least its own minimum). The in-process library ignores it.
  virtual void SetCaptureInterval(uint32_t intervalMs) { (void)intervalMs; }
};

// Opens the library the way SetPluginIsolation chose (host/plugin_isolation.h). Null when the
// system refuses the file or its initialisation crashes (or, isolated, when the helper cannot
// start or the initialisation does not answer); *why then tells the reason (for logs, not
// shown to the user).
// In process: dlopen with RTLD_NOW | RTLD_LOCAL, the module initialisation under the guard.
// After a crash there the dynamic loader's lock stays with the calling thread: that thread can
// go on loading libraries, another thread that loads one would wait for ever.
// Isolated: a helper process of its own loads it; nothing of the library enters this process.
std::shared_ptr<PluginLibrary> OpenPluginLibrary(const std::string& path, std::string* why = nullptr);

}  // namespace velnoris
