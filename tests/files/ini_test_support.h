#pragma once
// Small file helpers shared by the INI and settings tests: a temporary folder per test and
// whole-file reads and writes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace velnoris::testing_support {

using test_support::ReadBytes;

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(test_support::WriteBytes(path, bytes)) << path;
}

inline std::string Fixture(const std::string& name) {
  return std::string(VELNORIS_TEST_DIR) + "/fixtures/" + name;
}

// A fresh folder for each test, removed with its content afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }
  // A fixture copied into the temporary folder, so the test may change it.
  std::string CopyFixture(const std::string& name) const {
    const std::string path = PathOf(name);
    WriteBytes(path, ReadBytes(Fixture(name)));
    return path;
  }

  test_support::TempFolder folder_{"velnoris_ini"};
  // The folder without its final "/".
  const std::string dir_ = folder_.Path().substr(0, folder_.Path().size() - 1);
};

}  // namespace velnoris::testing_support
