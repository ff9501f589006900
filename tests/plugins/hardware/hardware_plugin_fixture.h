#pragma once
// What every hardware plug-in test shares: the built library opened through the host's library
// interface, against the port emulator configured for the case, and sentinel-filled host buffers
// that show what an entry wrote and what it left alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emulated_port.h"
#include "host/plugin_library.h"
#include "plugins/common/abi/hwl_abi.h"

namespace velnoris::test {

constexpr uint16_t kLpt1 = 0x378;
constexpr uint16_t kLpt2 = 0x278;
constexpr uint16_t kCom1 = 0x3F8;
constexpr uint16_t kCom2 = 0x2F8;
constexpr uint16_t kJoy = 0x201;

constexpr double kAnalogSentinel = -777.25;
constexpr hwl_flag kDigitalSentinel = 0xA5;
constexpr unsigned char kLabelSentinel = 0x5A;
constexpr hwl_flag kFlagSentinel = 0xEE;

// Names each case of a parameterised suite after the `name` field of its parameter.
struct CaseNameField {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& c) const {
    return c.param.name;
  }
};

// The text of a length-prefixed string.
std::string PrefixedText(const unsigned char* text);

// The host's label table, every byte set to kLabelSentinel before the call.
class LabelTable {
 public:
  LabelTable() : entries_(HWL_LABEL_COUNT) {
    for (auto& entry : entries_) entry.fill(kLabelSentinel);
  }
  hwl_label* data() { return reinterpret_cast<hwl_label*>(entries_.data()); }
  std::string Text(unsigned index) const { return PrefixedText(entries_[index].data()); }
  bool Untouched(unsigned index) const;

 private:
  std::vector<std::array<unsigned char, sizeof(hwl_label)>> entries_;
};

// The host's value tables of one scan, filled with the sentinels before the call.
struct ScanResult {
  std::array<double, HWL_VALUE_COUNT> analog{};
  std::array<hwl_flag, HWL_VALUE_COUNT> digital{};
  hwl_flag ok = kFlagSentinel;
};

// The answers of the eight descriptive entries of one plug-in.
struct ExpectedFixedAnswers {
  std::array<int, 3> ports;  // LPT, COM, JOY flags
  std::string shortDesc, longDesc;
  double fullScale;
  std::array<int, 3> bitsAnalogDigital;  // resolution, analog and digital capacities
};

class HardwarePluginTest : public ::testing::Test {
 protected:
  // Configures the emulator with `keys` (and the backend), then opens VELNORIS_BIN_DIR/fileName
  // and looks up its fourteen entries. Throws (the case fails) when either is impossible.
  void Load(const std::string& fileName, const EmulatorKeys& keys,
            const std::string& backend = "emulator");
  void TearDown() override;

  PluginLibrary& Lib() { return *lib_; }
  const std::string& LibraryPath() const { return path_; }

  hwl_flag Call(void (PluginLibrary::*entry)(hwl_flag*));
  ScanResult Scan(uintptr_t lastAnalog = HWL_VALUE_COUNT - 1,
                  uintptr_t lastDigital = HWL_VALUE_COUNT - 1);
  std::string ShortDesc(uintptr_t maxLength = 255);
  std::string LongDesc(uintptr_t maxLength = 255);
  // Calls the eight descriptive entries with sentinel-filled outputs and checks every answer.
  void ExpectFixedAnswers(const ExpectedFixedAnswers& want);
  // Calls SetActivePortBaseAddr with full machine words, upper bits included (the host
  // interface passes 16-bit addresses only), through the library's own export.
  void SetPortsRaw(uintptr_t lpt, uintptr_t com, uintptr_t joy);

  EmulatedPort port_;

 private:
  std::string path_;
  std::shared_ptr<PluginLibrary> lib_;
};

}  // namespace velnoris::test
