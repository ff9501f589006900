/*
 * Checks that UserDecimalSeparator follows the locale named by LC_ALL, falls back to '.' for a
 * name the system doesn't know, and leaves the process's own locale alone. The fixture saves and
 * restores the variable around each test, since the environment is shared by the whole process.
 */
#include "common/locale_settings.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace velnoris {
namespace {

// Sets LC_ALL for one test and puts the old value back.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied at once, as a later setenv may invalidate the pointer. An unset variable leaves
    // saved_ without a value, so TearDown can tell it from an empty one.
    if (const char* old = std::getenv("LC_ALL")) saved_ = old;
  }
  void TearDown() override {
    if (saved_) setenv("LC_ALL", saved_->c_str(), 1);
    else unsetenv("LC_ALL");
  }
  static bool Installed(const char* name) {
    // newlocale returns null for a locale that isn't installed and does not change the one in use.
    locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return false;
    freelocale(loc);
    return true;
  }
  std::optional<std::string> saved_;
};

TEST_F(LocaleEnvironment, CLocaleGivesPoint) {
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(UserDecimalSeparator(), '.');
}

TEST_F(LocaleEnvironment, UnknownLocaleFallsBackToPoint) {
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(UserDecimalSeparator(), '.');
}

TEST_F(LocaleEnvironment, FrenchGivesCommaWithoutTouchingTheProcessLocale) {
  const char* french = nullptr;
  for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR", "de_DE.UTF-8"}) {
    if (Installed(name)) {
      french = name;
      break;
    }
  }
  if (french == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // Kept as a string because a later setlocale call may overwrite the returned buffer.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  setenv("LC_ALL", french, 1);
  EXPECT_EQ(UserDecimalSeparator(), ',');
  EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
}

}  // namespace
}  // namespace velnoris
