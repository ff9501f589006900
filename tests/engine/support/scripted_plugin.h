#pragma once
// A plug-in library for engine tests, installed straight into the host's active record: its
// ReadValues answers from tables the test sets (or from a callback), can return its flag at 0
// or raise the host's error, and counts its calls. The other entries do nothing.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "common/errors.h"
#include "engine/core.h"
#include "host/plugin_library.h"

namespace velnoris::test_support {

class ScriptedPlugin final : public PluginLibrary {
 public:
  std::array<double, 64> analog{};
  std::array<hwl_flag, 64> digital{};
  hwl_flag okFlag = 1;
  bool raiseError = false;  // the guarded call fails as for a crash inside the plug-in
  int reads = 0;
  // RunTest and ResetHard: their flags, a raised error, and their calls.
  hwl_flag testFlag = 1, resetFlag = 1;
  bool raiseOnTest = false, raiseOnReset = false;
  int tests = 0, resets = 0;
  // Called at every read before the tables are copied out; may change them.
  std::function<void(int read)> onRead;

  const std::string& Path() const override { return path_; }
  bool LookUp(HwlEntry) override { return true; }
  bool Faulted() const override { return false; }
  void Close() noexcept override {}
  void GetPortsAvail(hwl_flag*, hwl_flag*, hwl_flag*) override {}
  void SetActivePortBaseAddr(uint16_t, uint16_t, uint16_t) override {}
  void GetShortDesc(unsigned char*, uintptr_t) override {}
  void GetLongDesc(unsigned char*, uintptr_t) override {}
  void GetCANFullScale(double*) override {}
  void GetCANResolution(unsigned char*) override {}
  void GetAnalogInputsCapacity(unsigned char*) override {}
  void GetDigitalInputsCapacity(unsigned char*) override {}
  void GetInputsLabel(hwl_label*, uintptr_t) override {}
  void InterfaceDetected(hwl_flag*) override {}
  void RunTest(hwl_flag* ok) override {
    ++tests;
    if (raiseOnTest) throw Error("RunTest : SIGSEGV");
    *ok = testFlag;
  }
  void InitHard(hwl_flag*) override {}
  void ResetHard(hwl_flag* ok) override {
    ++resets;
    if (raiseOnReset) throw Error("ResetHard : SIGBUS");
    *ok = resetFlag;
  }
  void ReadValues(double* a, uintptr_t lastAnalog, hwl_flag* d, uintptr_t lastDigital,
                  hwl_flag* ok) override {
    ++reads;
    if (onRead) onRead(reads);
    if (raiseError) throw Error("ReadValues : SIGSEGV");
    for (uintptr_t i = 0; i <= lastAnalog && i < analog.size(); ++i) a[i] = analog[i];
    for (uintptr_t i = 0; i <= lastDigital && i < digital.size(); ++i) d[i] = digital[i];
    *ok = okFlag;
  }

 private:
  std::string path_ = "/nowhere/Scripted.hwl";
};

// Makes a scripted plug-in the active, bound one with the given capacities.
inline std::shared_ptr<ScriptedPlugin> InstallScriptedPlugin(Core& core, uint8_t analogCapacity,
                                                             uint8_t digitalCapacity) {
  auto plugin = std::make_shared<ScriptedPlugin>();
  TPlugin& record = core.host.ActivePlugin;
  record.Handle = plugin;
  record.PluginFileName = plugin->Path();
  record.Loaded = true;
  record.AnalogCapacity = analogCapacity;
  record.DigitalCapacity = digitalCapacity;
  core.host.Bound.ReadValues = true;
  core.host.Bound.RunTest = true;
  core.host.Bound.ResetHard = true;
  return plugin;
}

}  // namespace velnoris::test_support
