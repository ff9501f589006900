/*
 * Checks how window bounds are saved to an ini file, read back and fitted to the screens present.
 * The ApplyFormPlacement tables exercise the pure geometry: saved values replace the current ones,
 * then the result is shrunk or centred on a screen. The file tests cover reading keys, writing
 * them, and the full restore at start-up, which needs both halves. Bounds are given as left, top,
 * width, height throughout, and a missing saved value is -1.
 */
#include "files/form_placement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "ini_test_support.h"

namespace velnoris {
namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Ends at 263 + 628 = 891 across and 198 + 450 = 648 down, so it fits a 1024 by 768 screen and
// cases with nothing saved can expect it back unchanged.
const FormBounds kMainDesigned{263, 198, 628, 450};

// The screen starts at the desktop's origin, so its right and bottom edges equal its width and
// height. Cases needing an offset screen build their own list.
std::vector<FormBounds> OneScreen(int32_t width, int32_t height) {
  return {FormBounds{0, 0, width, height}};
}

// The tables fill this by position, so reordering the fields would change the meaning of each row.
// An empty saved value means no key was found, and an empty screen list means there is nothing to
// correct against.
struct PlacementCase {
  const char* what;
  FormBounds current;
  bool resizable;
  SavedFormPlacement saved;
  std::vector<FormBounds> screens;
  FormBounds expected;
};

TEST(ApplyFormPlacement, SingleScreenRules) {
  // Each axis is centred on its own, and only if the window misses the screen or passes its far
  // edge. Left 1500 plus width 600 is beyond 1280, so left becomes (1280 - 600) / 2 = 340 while
  // top stays 10; 680 + 600 = 1280 still fits. An offset screen adds its origin: 100 + (1280 -
  // 600) / 2 = 440. Shrinking needs both sides to be near or above the screen's size, which is why
  // 1100 by 300 keeps its width and gets left (1024 - 1100) / 2 = -38.
  const std::vector<PlacementCase> cases = {
      {"nothing saved keeps the design", kMainDesigned, true, {}, OneScreen(1024, 768),
       kMainDesigned},
      {"saved values that fit are taken", kMainDesigned, true, {10, 20, 700, 500},
       OneScreen(1024, 768), {10, 20, 700, 500}},
      {"the whole screen shrinks to the origin less ten", kMainDesigned, true, {0, 0, 1024, 768},
       OneScreen(1024, 768), {0, 0, 1014, 758}},
      {"a maximised window: size taken, position not, then shrunk", kMainDesigned, true,
       {-4, -4, 1032, 776}, OneScreen(1024, 768), {0, 0, 1014, 758}},
      {"right edge past the screen: centred", {0, 0, 300, 200}, true, {1500, 10, 600, 200},
       OneScreen(1280, 1024), {340, 10, 600, 200}},
      {"bottom edge past the screen: centred", {0, 0, 300, 200}, true, {10, 900, 300, 200},
       OneScreen(1280, 1024), {10, 412, 300, 200}},
      {"right edge exactly on the screen's edge: not moved", {0, 0, 300, 200}, true,
       {680, 0, 600, 200}, OneScreen(1280, 1024), {680, 0, 600, 200}},
      {"one pixel past the edge: moved", {0, 0, 300, 200}, true, {681, 0, 600, 200},
       OneScreen(1280, 1024), {340, 0, 600, 200}},
      {"a window without a sizeable border keeps its size", {100, 100, 300, 60}, false,
       {50, 40, 900, 700}, OneScreen(1024, 768), {50, 40, 300, 60}},
      {"and is still brought back onto the screen", {100, 100, 300, 60}, false,
       {900, 740, 900, 700}, OneScreen(1024, 768), {362, 354, 300, 60}},
      {"the design itself is corrected", {800, 600, 628, 450}, true, {}, OneScreen(1024, 768),
       {198, 159, 628, 450}},
      {"wider only: centred with a negative left, not shrunk", {0, 0, 100, 100}, true,
       {0, 0, 1100, 300}, OneScreen(1024, 768), {-38, 0, 1100, 300}},
      {"large in both but within five pixels: centred only", {0, 0, 100, 100}, true,
       {0, 0, 1019, 763}, OneScreen(1024, 768), {0, 0, 1019, 763}},
      {"no screen known: saved values only", kMainDesigned, true, {5000, 5000, 10, 10}, {},
       {5000, 5000, 10, 10}},
      // A screen that does not start at the desktop's origin: a window that ends exactly where
      // the screen begins touches none of it, and is brought onto it.
      {"ending exactly at the screen's left edge: centred", {-500, 200, 600, 400}, true, {},
       {FormBounds{100, 50, 1280, 1024}}, {440, 200, 600, 400}},
      {"ending exactly at the screen's top edge: centred", {200, -350, 600, 400}, true, {},
       {FormBounds{100, 50, 1280, 1024}}, {200, 362, 600, 400}},
      {"one pixel onto the screen: left where it is", {-499, 200, 600, 400}, true, {},
       {FormBounds{100, 50, 1280, 1024}}, {-499, 200, 600, 400}},
  };
  for (const PlacementCase& c : cases) {
    // EXPECT lets the loop go on after a mismatch, so one run reports every failing row by its
    // text.
    EXPECT_EQ(ApplyFormPlacement(c.current, c.resizable, c.saved, c.screens), c.expected)
        << c.what;
  }
}

TEST(ApplyFormPlacement, SeveralScreens) {
  // A primary screen and a second one to its right; a third above-left of the primary.
  const std::vector<FormBounds> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // The screen is chosen first and the edges are checked against that one. At left 1600 the
  // 628-wide window has 320 columns on the primary and 308 on the second, so the primary wins; its
  // right edge, 2228, is past 1920, giving left 646. The window at top 1050 is below the second
  // screen's 1024 rows and goes to the first screen listed, where its bottom, 1070, fits within
  // 1080, so only left changes.
  const std::vector<PlacementCase> cases = {
      {"on the second screen: left there", kMainDesigned, true, {2000, 100, 628, 450}, two,
       {2000, 100, 628, 450}},
      {"past the second screen's right edge: centred on it", kMainDesigned, true,
       {3000, 100, 628, 450}, two, {1920 + (1280 - 628) / 2, 100, 628, 450}},
      {"past its bottom edge: centred on it", kMainDesigned, true, {2000, 900, 628, 450}, two,
       {2000, (1024 - 450) / 2, 628, 450}},
      {"the second screen unplugged: back on the primary", kMainDesigned, true,
       {2000, 100, 628, 450}, OneScreen(1920, 1080), {(1920 - 628) / 2, 100, 628, 450}},
      {"filling the second screen: shrunk onto its corner", kMainDesigned, true,
       {1920, 0, 1280, 1024}, two, {1920, 0, 1270, 1014}},
      {"straddling both, mostly on the primary: centred on the primary", kMainDesigned, true,
       {1600, 100, 628, 450}, two, {(1920 - 628) / 2, 100, 628, 450}},
      {"touching no screen (below the short second screen): onto the primary", kMainDesigned,
       true, {2000, 1050, 628, 20}, two, {(1920 - 628) / 2, 1050, 628, 20}},
  };
  for (const PlacementCase& c : cases) {
    EXPECT_EQ(ApplyFormPlacement(c.current, c.resizable, c.saved, c.screens), c.expected)
        << c.what;
  }
  // A designed position left of and above every screen comes onto the primary one.
  const FormBounds offLeft{-3000, -2000, 600, 400};
  // Both axes miss every screen, so both are centred: (1920 - 600) / 2 = 660 and (1080 - 400) / 2
  // = 340.
  EXPECT_EQ(ApplyFormPlacement(offLeft, true, {}, two), (FormBounds{660, 340, 600, 400}));
}

// Several tests use the same file name, and some expect no file at the start, so they depend on
// the folder holding none left by another test.
class FormPlacementFileTest : public testing_support::TempFolderTest {};

TEST_F(FormPlacementFileTest, KeysAreReadWithMinusOneForMissingOnes) {
  const std::string path = PathOf("velnoris.ini");
  // Section and key names match in any case, 0x10 reads as 16, and blanks around 198 are dropped.
  // Width is not a number and Height stands under another section, so both count as missing.
  WriteBytes(path,
             "[formssizeandpos]\r\nFMMAIN_LEFT=0x10\r\nfmMain_Top = 198 \r\n"
             "fmMain_Width=abc\r\n[Chart]\r\nfmMain_Height=1\r\n");
  const IniProfileFile ini(path, ',');
  EXPECT_EQ(ReadFormPlacement(ini, "fmMain"), (SavedFormPlacement{16, 198, -1, -1}));
  EXPECT_EQ(ReadFormPlacement(ini, "fmProgress"), SavedFormPlacement{});
}

TEST_F(FormPlacementFileTest, NewFileStartsWithTheWindowSectionInKeyOrder) {
  const std::string path = PathOf("velnoris.ini");
  // A window without a sizeable border still has its size written; the flag matters when bounds
  // are applied, not here. Negative positions are stored as they are.
  SaveFormPlacements(path, {{"fmMain", {263, 198, 628, 450}, true},
                            {"fmProgress", {-4, 0, 300, 60}, false}});
  EXPECT_EQ(ReadBytes(path),
            "[FormsSizeAndPos]\r\n"
            "fmMain_Left=263\r\nfmMain_Top=198\r\nfmMain_Width=628\r\nfmMain_Height=450\r\n"
            "fmProgress_Left=-4\r\nfmProgress_Top=0\r\nfmProgress_Width=300\r\n"
            "fmProgress_Height=60\r\n");
}

TEST_F(FormPlacementFileTest, RoundTripOnTheSameScreenGivesTheSameBounds) {
  const std::string path = PathOf("velnoris.ini");
  const std::vector<FormBounds> screen = OneScreen(1280, 1024);
  // These bounds all fit the screen, so no correction hides a read or write error. fmProgress must
  // have the same size here as in its design, because a fixed-size window ignores the saved one.
  // The zeros of fmPlugins show that 0 is a saved value, not a missing one.
  const std::vector<PlacedForm> closing = {{"fmMain", {40, 30, 900, 700}, true},
                                           {"fmProgress", {500, 400, 300, 60}, false},
                                           {"fmPlugins", {0, 0, 400, 300}, true}};
  SaveFormPlacements(path, closing);

  // The next start: the windows are created at their designed bounds.
  const std::vector<PlacedForm> designed = {{"fmMain", kMainDesigned, true},
                                            {"fmProgress", {10, 10, 300, 60}, false},
                                            {"fmPlugins", {100, 100, 350, 250}, true}};
  const std::vector<FormBounds> restored = RestoreFormPlacements(path, designed, screen);
  // Stops the test on a wrong count, since the loop below indexes both lists together and relies
  // on results coming back in the order of the designed windows.
  ASSERT_EQ(restored.size(), closing.size());
  for (std::size_t i = 0; i < closing.size(); ++i) {
    EXPECT_EQ(restored[i], closing[i].bounds) << closing[i].name;
  }
}

TEST_F(FormPlacementFileTest, WithoutAFileWindowsKeepTheirDesignAndNothingIsCreated) {
  const std::string path = PathOf("velnoris.ini");
  // The design does not fit this screen; without a file it is not corrected either.
  const std::vector<FormBounds> restored =
      RestoreFormPlacements(path, {{"fmMain", {900, 700, 628, 450}, true}}, OneScreen(640, 480));
  EXPECT_EQ(restored, (std::vector<FormBounds>{{900, 700, 628, 450}}));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FormPlacementFileTest, SavingKeepsEveryOtherLineAndReplacesKeysInPlace) {
  const std::string path = PathOf("velnoris.ini");
  // The fmOld keys belong to a window that is not being saved, and must survive along with the
  // comment and the other section.
  WriteBytes(path,
             "; hand comment\r\n[FormsSizeAndPos]\r\nfmMain_Left=1\r\nfmMain_Top=2\r\n"
             "fmMain_Width=3\r\nfmMain_Height=4\r\nfmOld_Left=7\r\nfmOld_Top=8\r\n"
             "[Chart]\r\nChartMaxPoints=250\r\n");
  SaveFormPlacements(path, {{"fmMain", {10, 20, 30, 40}, true}});
  EXPECT_EQ(ReadBytes(path),
            "; hand comment\r\n[FormsSizeAndPos]\r\nfmMain_Left=10\r\nfmMain_Top=20\r\n"
            "fmMain_Width=30\r\nfmMain_Height=40\r\nfmOld_Left=7\r\nfmOld_Top=8\r\n"
            "[Chart]\r\nChartMaxPoints=250\r\n");
}

TEST_F(FormPlacementFileTest, FailedSaveRaisesTheErrorWithThePath) {
  const std::string missing = PathOf("no_such_folder/velnoris.ini");
  try {
    SaveFormPlacements(missing, {{"fmMain", kMainDesigned, true}});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and the c of the next word is one.
    EXPECT_EQ(e.Text(), "Impossible d'\xE9" "crire dans " + missing + " : le dossier n'existe pas.");
  }
}

}  // namespace
}  // namespace velnoris
