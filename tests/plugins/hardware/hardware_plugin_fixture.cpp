/*
 * Runs a built plug-in against the port emulator and hands its entries sentinel-filled buffers, so
 * a test can tell what an entry wrote from what it left alone. Load configures the emulator, opens
 * the library and keeps it in lib_; the call helpers dereference lib_ unchecked and SetPortsRaw
 * reuses path_, so Load has to come first. TearDown closes the library so that the next case
 * starts from a fresh configuration.
 */
#include "hardware_plugin_fixture.h"

#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>

namespace velnoris::test {

std::string PrefixedText(const unsigned char* text) {
  // The first byte is the length and no terminator is looked for: a 4 followed by "Busy" gives
  // "Busy", and a 0 gives an empty string.
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

bool LabelTable::Untouched(unsigned index) const {
  for (unsigned char byte : entries_[index]) {
    if (byte != kLabelSentinel) return false;
  }
  return true;
}

void HardwarePluginTest::Load(const std::string& fileName, const EmulatorKeys& keys,
                              const std::string& backend) {
  port_.Configure(keys, backend);
  path_ = std::string(VELNORIS_BIN_DIR) + "/" + fileName;
  std::string why;
  lib_ = OpenPluginLibrary(path_, &why);
  if (lib_ == nullptr) throw std::runtime_error(path_ + ": " + why);
  // Looking up each entry here reports a missing one by name, before a test calls it.
  for (int e = 0; e < kHwlEntryCount; ++e) {
    const auto entry = static_cast<HwlEntry>(e);
    if (!lib_->LookUp(entry)) throw std::runtime_error(path_ + " lacks " + HwlEntryName(entry));
  }
}

void HardwarePluginTest::TearDown() {
  // lib_ is still null when opening the library failed, and TearDown runs then too.
  if (lib_ != nullptr) lib_->Close();
  lib_.reset();
}

hwl_flag HardwarePluginTest::Call(void (PluginLibrary::*entry)(hwl_flag*)) {
  // An entry that never sets its flag returns 0xEE, which passes for neither 0 nor 1.
  hwl_flag flag = kFlagSentinel;
  ((*lib_).*entry)(&flag);
  return flag;
}

ScanResult HardwarePluginTest::Scan(uintptr_t lastAnalog, uintptr_t lastDigital) {
  ScanResult result;
  result.analog.fill(kAnalogSentinel);
  result.digital.fill(kDigitalSentinel);
  // The limits are last indexes, not counts: Scan(63, 2) offers digital entries 0 to 2.
  lib_->ReadValues(result.analog.data(), lastAnalog, result.digital.data(), lastDigital,
                   &result.ok);
  return result;
}

std::string HardwarePluginTest::ShortDesc(uintptr_t maxLength) {
  unsigned char desc[HWL_DESC_BYTES];
  std::fill(std::begin(desc), std::end(desc), kLabelSentinel);
  lib_->GetShortDesc(desc, maxLength);
  return PrefixedText(desc);
}

std::string HardwarePluginTest::LongDesc(uintptr_t maxLength) {
  unsigned char desc[HWL_DESC_BYTES];
  std::fill(std::begin(desc), std::end(desc), kLabelSentinel);
  lib_->GetLongDesc(desc, maxLength);
  return PrefixedText(desc);
}

void HardwarePluginTest::ExpectFixedAnswers(const ExpectedFixedAnswers& want) {
  // 9 is no valid flag, so an output the entry leaves unwritten fails the comparison.
  hwl_flag lpt = 9, com = 9, joy = 9;
  lib_->GetPortsAvail(&lpt, &com, &joy);
  EXPECT_EQ((std::array<int, 3>{lpt, com, joy}), want.ports);
  EXPECT_EQ(ShortDesc(), want.shortDesc);
  EXPECT_EQ(LongDesc(), want.longDesc);
  double fullScale = -1;
  unsigned char bits = 9, analog = 9, digital = 9;
  lib_->GetCANFullScale(&fullScale);
  lib_->GetCANResolution(&bits);
  lib_->GetAnalogInputsCapacity(&analog);
  lib_->GetDigitalInputsCapacity(&digital);
  EXPECT_EQ(fullScale, want.fullScale);
  EXPECT_EQ((std::array<int, 3>{bits, analog, digital}), want.bitsAnalogDigital);
  EXPECT_EQ(Call(&PluginLibrary::InterfaceDetected), 1);
}

void HardwarePluginTest::SetPortsRaw(uintptr_t lpt, uintptr_t com, uintptr_t joy) {
  // RTLD_NOLOAD gives a handle only if the library is already loaded, so the addresses reach the
  // same instance that lib_ drives. The dlclose below drops just this extra reference.
  void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) throw std::runtime_error("library not loaded: " + path_);
  auto entry =
      reinterpret_cast<hwl_SetActivePortBaseAddr>(dlsym(handle, "SetActivePortBaseAddr"));
  if (entry != nullptr) entry(lpt, com, joy);
  dlclose(handle);
}

}  // namespace velnoris::test
