#pragma once
// Small file helpers shared by the INI and settings tests: a temporary folder per test and
// whole-file reads and writes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velnoris::testing_support {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

inline std::string Fixture(const std::string& name) {
  return std::string(VELNORIS_TEST_DIR) + "/fixtures/" + name;
}

// A fresh folder for each test, removed with its content afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "velnoris_ini_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
  // A fixture copied into the temporary folder, so the test may change it.
  std::string CopyFixture(const std::string& name) const {
    const std::string path = PathOf(name);
    WriteBytes(path, ReadBytes(Fixture(name)));
    return path;
  }

  std::string dir_;
};

}  // namespace velnoris::testing_support
