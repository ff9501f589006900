#pragma once
// The state every data-file test starts from: a fresh core with a fake platform and clock, a
// plug-in of 64 analog and 64 digital inputs, and a temporary folder removed afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "series/chart_series.h"
#include "engine/core.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"

namespace velnoris::data_file_test {

using test_support::ReadBytes;

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(test_support::WriteBytes(path, bytes)) << path;
}

inline std::string Fixture(const std::string& name) {
  return std::string(VELNORIS_TEST_DIR) + "/data_fixtures/" + name;
}

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCapacities(core, 64, 64); }

  static void SetCapacities(Core& c, uint8_t analog, uint8_t digital) {
    c.host.ActivePlugin.AnalogCapacity = analog;
    c.host.ActivePlugin.DigitalCapacity = digital;
  }
  std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }
  TInput& In(int channel) { return core.channels.Inputs[static_cast<std::size_t>(channel)]; }
  series::Series& S(int channel) { return core.series[channel]; }
  // Shows an input as the capture draws it: enabled, series shown, with its caption and colour.
  void Show(int channel, const std::string& caption, uint32_t color) {
    In(channel).InputEnabled = 1;
    In(channel).Caption = caption;
    In(channel).LineColor = color;
    S(channel).Visible = true;
  }

  test_support::FakePlatform platform;
  test_support::FakeClock clock{45000.5};
  Core core{platform, clock, '.'};
  test_support::TempFolder folder_{"velnoris_dat"};
  // The folder without its final "/".
  const std::string dir_ = folder_.Path().substr(0, folder_.Path().size() - 1);
};

}  // namespace velnoris::data_file_test
