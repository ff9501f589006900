// The window title names the current data file without its folder.
#include <string>

#include "engine/window_caption.h"
#include "tests/files/data_file_fixture.h"

namespace velnoris::data_file_test {
namespace {

TEST_F(DataFileTest, WindowCaptionShowsTheFileNameWithoutItsFolder) {
  // The title before any file is named has no " - " part.
  EXPECT_EQ(core.windowCaption, "Acquisition de donn\xE9" "es A / D");
  struct Case { const char* fileName; const char* shown; };
  // Both slashes and backslashes end a folder name, while a dot in a folder does not matter.
  const Case cases[] = {{"/home/u/Records/21_06_2024_0001.dat", "21_06_2024_0001.dat"},
                        {"C:\\Mesures\\essai.dat", "essai.dat"},
                        {"nouveau.dat", "nouveau.dat"},
                        {"/tmp/a.b/r\xE9sultat", "r\xE9sultat"}};
  int changes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    UpdateWindowCaption(core.windowCaption, core.platform, c.fileName);
    const std::string expected = std::string("Acquisition de donn\xE9" "es A / D - ") + c.shown;
    EXPECT_EQ(core.windowCaption, expected);
    EXPECT_EQ(platform.windowCaption, expected);
    // Each update must reach the platform exactly once. Since the expected title is built afresh,
    // a name appended to the previous title would fail.
    EXPECT_EQ(platform.captionChanges, ++changes);
  }
}

}  // namespace
}  // namespace velnoris::data_file_test
