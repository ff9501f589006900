// The recent files and the dialogs' folders in the settings file.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/recent_files.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

// Ten names go in and the two oldest fall out, leaving 10 down to 3. Using 5 again moves it to the
// front without growing the list, and removing it brings 10 back to the front.
TEST(RecentFiles, NewestFirstNoNameTwiceAtMostEight) {
  RecentFiles recent;
  for (int i = 1; i <= 10; ++i) AddRecentFile(recent, "/d/" + std::to_string(i) + ".dat");
  ASSERT_EQ(recent.files.size(), kMaxRecentFiles);
  EXPECT_EQ(recent.files.front(), "/d/10.dat");
  EXPECT_EQ(recent.files.back(), "/d/3.dat");
  AddRecentFile(recent, "/d/5.dat");  // used again: comes first, not twice
  EXPECT_EQ(recent.files.front(), "/d/5.dat");
  EXPECT_EQ(std::count(recent.files.begin(), recent.files.end(), "/d/5.dat"), 1);
  EXPECT_EQ(recent.files.size(), kMaxRecentFiles);
  // An empty name is ignored, so the front stays as it was.
  AddRecentFile(recent, "");
  EXPECT_EQ(recent.files.front(), "/d/5.dat");
  RemoveRecentFile(recent, "/d/5.dat");
  EXPECT_EQ(recent.files.front(), "/d/10.dat");
}

// Written into the settings file beside its other sections, read back as written; a hand-edited
// list with gaps and repeats reads compacted.
TEST(RecentFiles, KeptInTheSettingsFile) {
  TempFolder folder;
  const std::string settings = folder.PathOf("velnoris.ini");
  // An unrelated section placed first, to check that writing the list leaves it in the file.
  WriteBytes(settings, "[Capture]\r\nCaptureInterval=40\r\n");
  RecentFiles recent;
  recent.files = {"/home/u/essai.dat", "/home/u/banc.hwc"};
  recent.dataFolder = "/home/u/mesures/";
  recent.configFolder = "/home/u/configs/";
  WriteRecentFiles(settings, ',', recent);
  const RecentFiles back = ReadRecentFiles(settings, ',');
  EXPECT_EQ(back.files, recent.files);
  EXPECT_EQ(back.dataFolder, recent.dataFolder);
  EXPECT_EQ(back.configFolder, recent.configFolder);
  EXPECT_NE(ReadBytes(settings).find("CaptureInterval=40"), std::string::npos);

  // The missing File2 does not stop the read, File4 repeats File1 and is dropped, and File9 lies
  // beyond the eight entries kept, so only /a.dat and /b.dat remain.
  WriteBytes(settings, "[RecentFiles]\nFile1=/a.dat\nFile3=/b.dat\nFile4=/a.dat\nFile9=/c.dat\n");
  EXPECT_EQ(ReadRecentFiles(settings, ',').files, (std::vector<std::string>{"/a.dat", "/b.dat"}));
  // A settings file that does not exist reads as an empty list, without an exception.
  EXPECT_TRUE(ReadRecentFiles(folder.PathOf("absent.ini"), ',').files.empty());
}

// The parent folder does not exist, so the file cannot be created. Unlike a read of an absent
// file, a failed write must throw.
TEST(RecentFiles, AFileThatCannotBeWrittenIsReported) {
  TempFolder folder;
  RecentFiles recent;
  recent.files = {"/a.dat"};
  EXPECT_THROW(WriteRecentFiles(folder.PathOf("missing/velnoris.ini"), '.', recent), std::exception);
}

}  // namespace
}  // namespace velnoris
