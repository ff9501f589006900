// _Simulation.hwl at the level of its fourteen entries, loaded straight from the build.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/common/abi/hwl_abi.h"

namespace {

const std::string kShortDesc = "64 entr\xE9" "es anal. / 64 entr\xE9" "es num. simul\xE9" "es";
const std::string kLongDesc = "64 entr\xE9" "es analogique / 64 entr\xE9" "es num\xE9riques simul\xE9" "es";

// Owns one dlopen handle to the plug-in and looks up its entries by name. Function pointers
// obtained from Entry are valid until Close or Reload.
class SimulationLibrary {
 public:
  SimulationLibrary() { Open(); }
  ~SimulationLibrary() { Close(); }
  // Unloads the library and loads it again.
  void Reload() {
    // Closing has to come first: dlopen on a library that is still loaded returns the same
    // instance, with its generator state kept.
    Close();
    Open();
  }
  // A copy would close the same handle a second time.
  SimulationLibrary(const SimulationLibrary&) = delete;
  SimulationLibrary& operator=(const SimulationLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  template <typename Fn>
  Fn Entry(const char* name) const {
    // A missing name is recorded as a non-fatal failure and null is returned, so a test that just
    // looks names up can report every absent one.
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) ADD_FAILURE() << name << " is not exported";
    return reinterpret_cast<Fn>(symbol);
  }

 private:
  void Open() {
    const std::string path = std::string(VELNORIS_BIN_DIR) + "/_Simulation.hwl";
    // RTLD_NOW resolves the functions the library needs at load time, so a missing one fails here
    // and not in a later call. On failure the handle is null, which Loaded() reports.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  void Close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
  }
  void* handle_ = nullptr;
};

// The generator as stated, independent of the plug-in's code.
struct Reference {
  uint32_t state = 0;
  // Advances the state modulo 2^32, then scales it to 0..n-1 by taking the upper half of a 64-bit
  // product. From state 0 with n = 1000, the first state is 1 and gives 0; the second is 134775814
  // and gives 31.
  uint32_t Draw(uint32_t n) {
    state = state * 134775813u + 1u;
    return static_cast<uint32_t>((uint64_t{state} * n) >> 32);
  }
  // One scan uses 128 draws from a single sequence, the analog ones first. Swapping the loops
  // would change both tables.
  void Scan(std::array<double, 64>& analog, std::array<hwl_flag, 64>& digital) {
    for (auto& v : analog) v = Draw(1000) / 1000.0;
    for (auto& d : digital) d = static_cast<hwl_flag>(Draw(2));
  }
};

// Byte 0 holds the length and the text starts at byte 1, with no terminating zero to rely on.
std::string Text(const unsigned char* lengthPrefixed) {
  return std::string(reinterpret_cast<const char*>(lengthPrefixed + 1), lengthPrefixed[0]);
}

class SimulationTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the bodies can use the handle.
  // dlerror() still holds the reason from the constructor's dlopen.
  void SetUp() override { ASSERT_TRUE(library.Loaded()) << dlerror(); }
  SimulationLibrary library;
};

TEST_F(SimulationTest, ExportsAllFourteenEntries) {
  for (const char* name : {"GetPortsAvail", "SetActivePortBaseAddr", "GetShortDesc", "GetLongDesc",
                           "GetCANFullScale", "GetCANResolution", "GetAnalogInputsCapacity",
                           "GetDigitalInputsCapacity", "GetInputsLabel", "InterfaceDetected", "RunTest",
                           "InitHard", "ResetHard", "ReadValues"})
    library.Entry<void*>(name);
}

TEST_F(SimulationTest, FixedAnswers) {
  // Outputs in this test start at values other than the expected answers, so an entry that writes
  // nothing fails.
  hwl_flag lpt = 1, com = 1, joy = 1;
  library.Entry<hwl_GetPortsAvail>("GetPortsAvail")(&lpt, &com, &joy);
  EXPECT_EQ(lpt + com + joy, 0);
  double fullScale = 5.0;
  library.Entry<hwl_GetCANFullScale>("GetCANFullScale")(&fullScale);
  EXPECT_EQ(fullScale, 0.0);
  unsigned char bits = 10, analog = 0, digital = 0;
  library.Entry<hwl_GetCANResolution>("GetCANResolution")(&bits);
  library.Entry<hwl_GetAnalogInputsCapacity>("GetAnalogInputsCapacity")(&analog);
  library.Entry<hwl_GetDigitalInputsCapacity>("GetDigitalInputsCapacity")(&digital);
  EXPECT_EQ(bits, 0);
  EXPECT_EQ(analog, 64);
  EXPECT_EQ(digital, 64);
  hwl_flag detected = 0;
  library.Entry<hwl_InterfaceDetected>("InterfaceDetected")(&detected);
  EXPECT_EQ(detected, 1);
}

TEST_F(SimulationTest, DescriptionsAreCutToTheLargestLength) {
  struct Case {
    const char* entry;
    const std::string& text;
    uintptr_t maxLength;
  };
  for (const Case& c : {Case{"GetShortDesc", kShortDesc, 255}, Case{"GetShortDesc", kShortDesc, 10},
                        Case{"GetShortDesc", kShortDesc, 0}, Case{"GetLongDesc", kLongDesc, 255},
                        Case{"GetLongDesc", kLongDesc, 7}}) {
    SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.maxLength));
    // Room for the length byte and the longest text a one-byte length allows, 255.
    std::array<unsigned char, 256> buffer;
    buffer.fill(0xAA);
    library.Entry<hwl_GetShortDesc>(c.entry)(buffer.data(), c.maxLength);
    EXPECT_EQ(Text(buffer.data()), c.text.substr(0, c.maxLength));
    EXPECT_EQ(buffer[1 + buffer[0]], 0xAA);  // nothing written past the text
  }
}

TEST_F(SimulationTest, LabelsNameEveryInputAndStayBelowTheLastIndex) {
  const auto getLabels = library.Entry<hwl_GetInputsLabel>("GetInputsLabel");
  // The last index is inclusive: 127 covers both groups, 70 covers the 64 analog labels and 7
  // digital ones, and 10 covers eleven analog ones.
  for (uintptr_t last : {uintptr_t{127}, uintptr_t{70}, uintptr_t{10}}) {
    SCOPED_TRACE(last);
    std::vector<hwl_label> labels(HWL_LABEL_COUNT);
    for (auto& label : labels) label[0] = 0xEE;  // a length no label of the plug-in has
    getLabels(labels.data(), last);
    for (unsigned i = 0; i < HWL_LABEL_COUNT; ++i) {
      if (i > last) {
        EXPECT_EQ(labels[i][0], 0xEE) << i;
        continue;
      }
      // Numbering restarts at 1 for the digital group: index 63 is analog #064 and index 64 is
      // digital #001.
      char expected[64];
      if (i < 64)
        std::snprintf(expected, sizeof expected, "Simul. Entr\xE9" "e anal. #%.3u", i + 1);
      else
        std::snprintf(expected, sizeof expected, "Simul. Entr\xE9" "e num. #%.3u", i - 63);
      EXPECT_EQ(Text(labels[i]), expected) << i;
    }
  }
}

TEST_F(SimulationTest, CommandsSucceedWithOrWithoutPortAddresses) {
  const auto check = [&] {
    for (const char* name : {"RunTest", "InitHard", "ResetHard"}) {
      hwl_flag ok = 0;
      library.Entry<hwl_RunTest>(name)(&ok);
      EXPECT_EQ(ok, 1) << name;
    }
  };
  check();  // no SetActivePortBaseAddr yet
  library.Entry<hwl_SetActivePortBaseAddr>("SetActivePortBaseAddr")(
      uintptr_t{0xDEAD0378}, uintptr_t{0xFFFF03F8}, uintptr_t{0x12340201});
  check();
}

TEST_F(SimulationTest, ScansReplayTheGeneratorFromZeroAtEachLoad) {
  const auto read = library.Entry<hwl_ReadValues>("ReadValues");
  // Lives across the loop because scans continue the sequence; the plug-in must not restart it at
  // each read.
  Reference reference;
  for (int scan = 0; scan < 4; ++scan) {
    std::array<double, 64> expectedAnalog{}, analog{};
    std::array<hwl_flag, 64> expectedDigital{}, digital{};
    reference.Scan(expectedAnalog, expectedDigital);
    hwl_flag ok = 0;
    read(analog.data(), 63, digital.data(), 63, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(analog, expectedAnalog) << scan;
    EXPECT_EQ(digital, expectedDigital) << scan;
  }

  // A new load starts again at state 0.
  library.Reload();
  ASSERT_TRUE(library.Loaded());
  Reference fresh;
  std::array<double, 64> expectedAnalog{}, analog{};
  std::array<hwl_flag, 64> expectedDigital{}, digital{};
  fresh.Scan(expectedAnalog, expectedDigital);
  hwl_flag ok = 0;
  // Looked up again, since the pointer in read belongs to the library that was unloaded.
  library.Entry<hwl_ReadValues>("ReadValues")(analog.data(), 63, digital.data(), 63, &ok);
  EXPECT_EQ(analog, expectedAnalog);
  EXPECT_EQ(digital, expectedDigital);
}

TEST_F(SimulationTest, ShortValueTablesAreFilledUpToTheirLastIndexOnly) {
  const auto read = library.Entry<hwl_ReadValues>("ReadValues");
  Reference reference;
  // The second scan shows that values which are not stored are still drawn: a full 128 draws must
  // pass before it, although the first stored 10 + 4.
  for (int scan = 0; scan < 2; ++scan) {
    std::array<double, 64> expectedAnalog{};
    std::array<hwl_flag, 64> expectedDigital{};
    reference.Scan(expectedAnalog, expectedDigital);
    std::array<double, 64> analog;
    // Neither -1.0 nor the 9 below can be drawn, so an untouched element is recognisable.
    analog.fill(-1.0);
    std::array<hwl_flag, 64> digital;
    digital.fill(9);
    hwl_flag ok = 0;
    read(analog.data(), 9, digital.data(), 3, &ok);
    EXPECT_EQ(ok, 1);
    for (int k = 0; k < 64; ++k) {
      EXPECT_EQ(analog[k], k <= 9 ? expectedAnalog[k] : -1.0) << scan << " analog " << k;
      EXPECT_EQ(digital[k], k <= 3 ? expectedDigital[k] : 9) << scan << " digital " << k;
    }
  }
}

}  // namespace
